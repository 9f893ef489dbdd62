#include "aliases/AliasAdmin.h"

#include "aliases/ConnectionCheck.h"
#include "core/ControlPictures.h"
#include "engine/ConfigFile.h"
#include "engine/EngineStatus.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brenmoor::aliases {

namespace {

using core::ControlPictures;
using engine::Alias;

const QString serverNameKey = QStringLiteral("SERVER NAME");

QString serverName(const Alias& alias) {
    for (const auto& [key, value] : alias.parameters) {
        if (key == serverNameKey) {
            return value;
        }
    }
    return {};
}

QJsonArray parametersJson(const Alias& alias) {
    QJsonArray parameters;
    for (const auto& [key, value] : alias.parameters) {
        parameters.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    }
    return parameters;
}

void printJson(QTextStream& out, const QJsonDocument& document) {
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

int list(const engine::EngineConfig& config, bool json, QTextStream& out) {
    const QList<Alias> aliases = config.aliases();
    if (json) {
        QJsonArray array;
        for (const Alias& alias : aliases) {
            array.append(QJsonObject{{QStringLiteral("name"), alias.name},
                                     {QStringLiteral("type"), alias.type},
                                     {QStringLiteral("serverName"), serverName(alias)}});
        }
        printJson(out, QJsonDocument(array));
        return AliasAdmin::Success;
    }
    for (const Alias& alias : aliases) {
        out << ControlPictures::shown(alias.name) << '\t' << ControlPictures::shown(alias.type) << '\t'
            << ControlPictures::shown(serverName(alias)) << '\n';
    }
    return AliasAdmin::Success;
}

int noSuchAlias(const QString& name, QTextStream& err) {
    err << QStringLiteral("No alias named \"%1\".").arg(ControlPictures::shown(name)) << '\n';
    return AliasAdmin::Failure;
}

int show(const engine::EngineConfig& config, const QString& name, bool json, QTextStream& out, QTextStream& err) {
    const std::optional<Alias> alias = config.alias(name);
    if (!alias) {
        return noSuchAlias(name, err);
    }
    if (json) {
        printJson(out, QJsonDocument(QJsonObject{{QStringLiteral("name"), alias->name},
                                                 {QStringLiteral("type"), alias->type},
                                                 {QStringLiteral("parameters"), parametersJson(*alias)}}));
        return AliasAdmin::Success;
    }
    out << "TYPE=" << ControlPictures::shown(alias->type) << '\n';
    for (const auto& [key, value] : alias->parameters) {
        out << ControlPictures::shown(key) << '=' << ControlPictures::shown(value) << '\n';
    }
    return AliasAdmin::Success;
}

int usage(QTextStream& err, const QString& message) {
    err << "brenmoor-aliases: " << message << "\nTry 'brenmoor-aliases --help'.\n";
    return AliasAdmin::Usage;
}

} // namespace

int AliasAdmin::run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, shows, tests and removes the database engine's aliases.\n\n"
                       "Commands:\n"
                       "  list          one line per alias: name, driver type and SERVER NAME, separated by tabs\n"
                       "  show NAME     the alias's driver type and parameters, one KEY=VALUE per line\n"
                       "  test NAME     opens the alias's database as its user and prints the engine's and the\n"
                       "                file's versions (password: $ISC_PASSWORD, else asked for on a terminal)\n"
                       "  remove NAME   removes the alias from the configuration\n\n"
                       "A NAME matches without regard to letter case. Exit status: 0 on success, 1 when the\n"
                       "alias does not exist or the configuration cannot be read, parsed or written, or test\n"
                       "cannot open the database, 2 for a usage error."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("The engine's configuration file (default: $BRENMOOR_ENGINE_CONFIG, else "
                       "$XDG_CONFIG_HOME/brenmoor/engine.cfg)."),
        QStringLiteral("path"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print list, show and test as JSON."));
    parser.addOptions({config, json});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, show, test or remove"));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("the alias, for show, test and remove"),
                                 QStringLiteral("[NAME]"));

    // parse(), not process(): process() exits with 1 on a usage error, which means failure here.
    if (!parser.parse(arguments)) {
        return usage(err, parser.errorText());
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return Success;
    }
    if (parser.isSet(version)) {
        out << "brenmoor-aliases " << BRENMOOR_VERSION << '\n';
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    const bool takesName =
        command == QLatin1String("show") || command == QLatin1String("remove") || command == QLatin1String("test");
    if (command != QLatin1String("list") && !takesName) {
        return usage(err, command.isEmpty()
                              ? QStringLiteral("a command is missing")
                              : QStringLiteral("unknown command \"%1\"").arg(ControlPictures::shown(command)));
    }
    if (positional.size() != (takesName ? 2 : 1)) {
        return usage(err, takesName ? QStringLiteral("%1 takes one alias name").arg(command)
                                    : QStringLiteral("list takes no alias name"));
    }
    if (command == QLatin1String("remove") && parser.isSet(json)) {
        return usage(err, QStringLiteral("--json is for list, show and test"));
    }

    const engine::ConfigFile file(parser.isSet(config) ? parser.value(config) : engine::ConfigFile::defaultPath());
    if (command == QLatin1String("remove")) {
        if (const auto removed = file.remove(positional.at(1)); !removed) {
            if (removed.error().code() == engine::status::NoSuchAlias) {
                return noSuchAlias(positional.at(1), err);
            }
            err << removed.error().message() << '\n';
            return Failure;
        }
        return Success;
    }
    const core::Result<engine::EngineConfig> read = file.read();
    if (!read) {
        err << read.error().message() << '\n';
        return Failure;
    }
    if (command == QLatin1String("test")) {
        const std::optional<Alias> alias = read.value().alias(positional.at(1));
        return alias ? ConnectionCheck::run(*alias, parser.isSet(json), out, err) : noSuchAlias(positional.at(1), err);
    }
    return command == QLatin1String("list") ? list(read.value(), parser.isSet(json), out)
                                            : show(read.value(), positional.at(1), parser.isSet(json), out, err);
}

} // namespace brenmoor::aliases
