#include "aliases/AliasAdmin.h"

#include "aliases/ConnectionCheck.h"
#include "core/ControlPictures.h"
#include "core/DatabasePath.h"
#include "engine/ConfigFile.h"
#include "engine/EngineStatus.h"
#include "engine/InterbaseAlias.h"
#include "engine/TSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <variant>

namespace brenmoor::aliases::aliasadmin {

namespace {

namespace controlpictures = core::controlpictures;
using engine::Alias;
namespace interbasealias = engine::interbasealias;

// The configuration file a command works on, and what chose it.
struct ConfigChoice {
    enum class Source { Option, Environment, Default };
    QString path;
    Source source = Source::Default;
};

// What a command is given: the words after its name, the parsed options and the streams.
struct Invocation {
    QStringList operands;
    const QCommandLineParser& parser;
    ConfigChoice config;
    bool json = false;
    bool all = false; // every alias instead of the one named
    QTextStream& out;
    QTextStream& err;
};

// Every line of a message after the program's name, so that a script's log shows whose it is.
// A failure about one line of a file reads "FILE:LINE: reason", as compilers write it and
// editors and terminals recognise it.
int failure(QTextStream& err, const core::Error& error) {
    if (const std::optional<core::ErrorLine>& line = error.line(); line && !line->file.isEmpty()) {
        err << "brenmoor-aliases: " << controlpictures::shown(line->file) << ':' << line->line << ": "
            << controlpictures::shown(line->reason) << '\n';
        return Failure;
    }
    for (const QString& text : error.texts()) {
        err << "brenmoor-aliases: " << controlpictures::shown(text) << '\n';
    }
    return Failure;
}

int failure(QTextStream& err, const QString& message) {
    return failure(err, core::Error(message));
}

int usage(QTextStream& err, const QString& message) {
    err << "brenmoor-aliases: " << message << "\nTry 'brenmoor-aliases --help'.\n";
    return Usage;
}

int noSuchAlias(const QString& name, QTextStream& err) {
    return failure(err, engine::status::noSuchAliasText(name)); // shown with control pictures
}

// A file named by --config is the one the user means: if it is not there, that is a mistake
// to report, not an empty configuration. The default place, and the one the environment
// names (where the window writes just the same), may not exist before the first alias.
core::Result<> mustExist(const ConfigChoice& config) {
    if (config.source != ConfigChoice::Source::Option) {
        return {};
    }
    if (config.path.isEmpty()) {
        return core::fail(QStringLiteral("--config names no file (the path is empty)"));
    }
    if (!QFileInfo::exists(config.path)) {
        return core::fail(
            QStringLiteral("%1: the configuration file does not exist").arg(QDir::toNativeSeparators(config.path)));
    }
    return {};
}

core::Result<engine::EngineConfig> readConfig(const ConfigChoice& config) {
    if (const core::Result<> exists = mustExist(config); !exists) {
        return exists.error();
    }
    return engine::ConfigFile(config.path).read();
}

// The same object for list and show: the parameters in the file's order, each as it is
// written; a section without a TYPE line (a hand edit "TYPE = X" sets the key "TYPE ") has
// no "type".
QJsonObject aliasJson(const Alias& alias) {
    QJsonArray parameters;
    for (const auto& [key, value] : alias.parameters) {
        parameters.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    }
    QJsonObject object{{QStringLiteral("name"), alias.name}, {QStringLiteral("parameters"), parameters}};
    if (!alias.type.isEmpty()) {
        object.insert(QStringLiteral("type"), alias.type);
    }
    return object;
}

void printJson(QTextStream& out, const QJsonDocument& document) {
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

int list(const Invocation& call) {
    const core::Result<engine::EngineConfig> read = readConfig(call.config);
    if (!read) {
        return failure(call.err, read.error());
    }
    const QList<Alias> aliases = read.value().aliases();
    if (call.json) {
        QJsonArray array;
        for (const Alias& alias : aliases) {
            array.append(aliasJson(alias));
        }
        printJson(call.out, QJsonDocument(array));
        return Success;
    }
    for (const Alias& alias : aliases) {
        call.out << controlpictures::shown(alias.name) << '\t' << controlpictures::shown(alias.type) << '\t'
                 << controlpictures::shown(alias.parameter(QStringLiteral("SERVER NAME"))) << '\n';
    }
    return Success;
}

// The alias that show and test name, read afresh; nothing when the failure has been printed.
std::optional<Alias> namedAlias(const Invocation& call) {
    const core::Result<engine::EngineConfig> read = readConfig(call.config);
    if (!read) {
        failure(call.err, read.error());
        return std::nullopt;
    }
    const QString& name = call.operands.at(0);
    std::optional<Alias> alias = read.value().alias(name);
    if (!alias) {
        noSuchAlias(name, call.err);
    }
    return alias;
}

int show(const Invocation& call) {
    const std::optional<Alias> alias = namedAlias(call);
    if (!alias) {
        return Failure;
    }
    if (call.json) {
        printJson(call.out, QJsonDocument(aliasJson(*alias)));
        return Success;
    }
    if (!alias->type.isEmpty()) {
        call.out << "TYPE=" << controlpictures::shown(alias->type) << '\n';
    }
    for (const auto& [key, value] : alias->parameters) {
        call.out << controlpictures::shown(key) << '=' << controlpictures::shown(value) << '\n';
    }
    return Success;
}

int remove(const Invocation& call) {
    if (const core::Result<> exists = mustExist(call.config); !exists) {
        return failure(call.err, exists.error());
    }
    // An unknown name fails with the same words as show's.
    const auto removed = engine::ConfigFile(call.config.path).remove(call.operands.at(0));
    return removed ? Success : failure(call.err, removed.error());
}

// The facts of an open on one line: who opened what and how fast, then the versions and the
// database's settings, as a database administrator reads them.
QString factsLine(const Alias& alias, const connectioncheck::Facts& f) {
    // One arg() for all: a later one would fill a "%3" that a name or a path brought in.
    return QStringLiteral("%1: %2 opened as %3 in %4 ms; %5 engine %6, client library %7, on-disk structure %8, "
                          "page size %9, dialect %10, character set %11, forced writes %12, created %13, owner %14")
        .arg(controlpictures::shown(alias.name), controlpictures::shown(alias.parameter(QStringLiteral("SERVER NAME"))),
             controlpictures::shown(f.user), QString::number(f.openMs),
             f.onServer ? QStringLiteral("server") : QStringLiteral("embedded"), f.engineVersion, f.clientVersion,
             f.onDiskStructure, QString::number(f.pageSize), QString::number(f.dialect),
             controlpictures::shown(f.characterSet), f.forcedWrites ? QStringLiteral("on") : QStringLiteral("off"),
             f.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), controlpictures::shown(f.owner));
}

QJsonObject testJson(const Alias& alias,
                     const std::variant<connectioncheck::Facts, connectioncheck::Refusal>& outcome) {
    QJsonObject object{{QStringLiteral("name"), alias.name},
                       {QStringLiteral("database"), alias.parameter(QStringLiteral("SERVER NAME"))}};
    if (const auto* refused = std::get_if<connectioncheck::Refusal>(&outcome)) {
        object.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("message"), refused->reason},
                                  {QStringLiteral("sqlCode"),
                                   refused->sqlCode ? QJsonValue(*refused->sqlCode) : QJsonValue(QJsonValue::Null)}});
        return object;
    }
    const auto& f = std::get<connectioncheck::Facts>(outcome);
    object.insert(QStringLiteral("user"), f.user);
    object.insert(QStringLiteral("engine"), f.onServer ? QStringLiteral("server") : QStringLiteral("embedded"));
    object.insert(QStringLiteral("engineVersion"), f.engineVersion);
    object.insert(QStringLiteral("clientVersion"), f.clientVersion);
    object.insert(QStringLiteral("onDiskStructure"), f.onDiskStructure);
    object.insert(QStringLiteral("pageSize"), f.pageSize);
    object.insert(QStringLiteral("dialect"), f.dialect);
    object.insert(QStringLiteral("characterSet"), f.characterSet);
    object.insert(QStringLiteral("forcedWrites"), f.forcedWrites);
    object.insert(QStringLiteral("created"), f.created.toString(Qt::ISODate));
    object.insert(QStringLiteral("owner"), f.owner);
    object.insert(QStringLiteral("openMs"), f.openMs);
    return object;
}

// Opens the alias's database and prints what it found, its line at once (a line a failure, on
// err under the alias's name), unless json gathers it. True when it opened.
bool tested(const Invocation& call, const Alias& alias, QJsonArray* json) {
    const std::variant<connectioncheck::Facts, connectioncheck::Refusal> outcome =
        connectioncheck::open(alias, call.err);
    if (json) {
        json->append(testJson(alias, outcome));
    }
    if (const auto* refused = std::get_if<connectioncheck::Refusal>(&outcome)) {
        failure(call.err, QStringLiteral("%1: %2").arg(alias.name, refused->reason));
        return false;
    }
    if (!json) {
        call.out << factsLine(alias, std::get<connectioncheck::Facts>(outcome)) << '\n';
        call.out.flush();
    }
    return true;
}

int test(const Invocation& call) {
    QList<Alias> aliases;
    if (call.all) {
        const core::Result<engine::EngineConfig> read = readConfig(call.config);
        if (!read) {
            return failure(call.err, read.error());
        }
        aliases = read.value().aliases();
    } else if (const std::optional<Alias> alias = namedAlias(call)) {
        aliases.append(*alias);
    } else {
        return Failure;
    }
    QJsonArray json;
    bool allOpened = true;
    for (const Alias& alias : aliases) {
        allOpened = tested(call, alias, call.json ? &json : nullptr) && allOpened;
    }
    if (call.json) {
        printJson(call.out, call.all ? QJsonDocument(json) : QJsonDocument(json.at(0).toObject()));
    }
    return allOpened ? Success : Failure;
}

// The two modes add takes, each with the parameter it sets and the window's list of choices.
struct ModeOption {
    QString name;
    QString parameter;
    const QStringList& (*choices)();
    int defaultChoice;
};

const QList<ModeOption>& modeOptions() {
    static const QList<ModeOption> options = {
        {QStringLiteral("passthru"), QStringLiteral("SQLPASSTHRU MODE"), interbasealias::passThruModes,
         interbasealias::DefaultPassThruMode},
        {QStringLiteral("qrymode"), QStringLiteral("SQLQRYMODE"), interbasealias::queryModes,
         interbasealias::DefaultQueryMode},
    };
    return options;
}

// "NOT SHARED", "SHARED AUTOCOMMIT" or "SHARED NOAUTOCOMMIT"
QString choicesText(const QStringList& choices) {
    QStringList quoted;
    for (const QString& choice : choices) {
        quoted.append(u'"' + choice + u'"');
    }
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The mode as the window spells it (letter case is not asked, as for names), the default
// when the option is not given; nothing when it is none of the window's choices.
std::optional<QString> chosenMode(const Invocation& call, const ModeOption& option) {
    const QStringList& choices = option.choices();
    if (!call.parser.isSet(option.name)) {
        return choices.at(option.defaultChoice);
    }
    const QString given = call.parser.value(option.name);
    for (const QString& choice : choices) {
        if (choice.compare(given, Qt::CaseInsensitive) == 0) {
            return choice;
        }
    }
    return std::nullopt;
}

// The failure as the window reports it: a taken name on its own, anything else under "The
// alias could not be created." with the engine's texts, each after the program's name, or the
// file's line where the failure names one.
int notCreated(QTextStream& err, const QStringList& texts, const std::optional<core::ErrorLine>& line) {
    if (texts == QStringList{engine::status::nameNotUniqueText()}) {
        return failure(err, QStringLiteral("The alias name already exists."));
    }
    err << "brenmoor-aliases: The alias could not be created.\n";
    if (line && !line->file.isEmpty()) {
        return failure(err, core::Error(texts.join(u'\n')).setLine(*line));
    }
    for (const QString& text : texts) {
        err << "brenmoor-aliases: " << controlpictures::shown(text) << '\n';
    }
    return Failure;
}

// Creates the alias the window creates for the same entries, through the same session: the
// database made whole against the current folder, the user and the two modes the window's
// defaults unless given. A file that --config names must exist; the default place and the
// environment's are created, as the window creates them.
int add(const Invocation& call) {
    QStringList modes;
    for (const ModeOption& option : modeOptions()) {
        const std::optional<QString> mode = chosenMode(call, option);
        if (!mode) {
            return usage(call.err, QStringLiteral("--%1 takes %2, not \"%3\"")
                                       .arg(option.name, choicesText(option.choices()),
                                            controlpictures::shown(call.parser.value(option.name))));
        }
        modes.append(*mode);
    }
    if (const core::Result<> exists = mustExist(call.config); !exists) {
        return failure(call.err, exists.error());
    }
    const QString user = call.parser.isSet(QStringLiteral("user")) ? call.parser.value(QStringLiteral("user"))
                                                                   : interbasealias::defaultUserName();
    const QString database = core::databasepath::resolved(call.operands.at(1), QDir::currentPath());
    if (core::databasepath::formOf(database) == core::databasepath::Form::Absolute && QFileInfo(database).isDir()) {
        return failure(call.err,
                       QStringLiteral("%1 is a folder, not a database file").arg(controlpictures::shown(database)));
    }
    try {
        const QStringList parameters = interbasealias::parameters(database, user, modes.at(0), modes.at(1));
        engine::TSession session(call.config.path);
        // Added first, so that a name that is taken is refused before any password is asked.
        session.AddAlias(call.operands.at(0), interbasealias::driverType(), parameters);
        if (call.parser.isSet(QStringLiteral("test"))) {
            Alias alias{call.operands.at(0), interbasealias::driverType(), {}};
            for (const QString& parameter : parameters) {
                const qsizetype eq = parameter.indexOf(u'=');
                alias.parameters.append({parameter.left(eq), parameter.mid(eq + 1)});
            }
            if (!tested(call, alias, nullptr)) {
                return Failure;
            }
        }
        session.SaveConfigFile();
    } catch (const engine::EDBEngineError& error) {
        return notCreated(call.err, error.Texts(), error.Line());
    } catch (const core::Exception& error) {
        return notCreated(call.err, {error.Message()}, std::nullopt);
    }
    return Success;
}

// The file is printed whole (relative to the current folder when it was given so), so that a
// script may change folder before it uses it; whether it exists is not asked.
int path(const Invocation& call) {
    if (call.config.path.isEmpty()) {
        return failure(call.err, mustExist(call.config).error());
    }
    const QString file = QDir::toNativeSeparators(QDir::current().absoluteFilePath(call.config.path));
    QString source;
    switch (call.config.source) {
    case ConfigChoice::Source::Option:
        source = QStringLiteral("--config");
        break;
    case ConfigChoice::Source::Environment:
        source = QString::fromLatin1(engine::ConfigFile::PathVariable);
        break;
    case ConfigChoice::Source::Default:
        source = QStringLiteral("default");
        break;
    }
    if (call.json) {
        printJson(call.out,
                  QJsonDocument(QJsonObject{{QStringLiteral("path"), file}, {QStringLiteral("source"), source}}));
    } else {
        call.out << controlpictures::shown(file) << '\t' << source << '\n';
    }
    return Success;
}

// For the shell's completion: the names that begin with prefix, letter case ignored as the
// tool ignores it, one per line and as they are. A name with a control character cannot be
// typed on one line and is left out.
int completeName(const ConfigChoice& config, const QString& prefix, QTextStream& out) {
    const core::Result<engine::EngineConfig> read = readConfig(config);
    if (!read) {
        return Failure;
    }
    const QString folded = engine::EngineConfig::key(prefix);
    for (const Alias& alias : read.value().aliases()) {
        if (engine::EngineConfig::key(alias.name).startsWith(folded) &&
            controlpictures::shown(alias.name) == alias.name) {
            out << alias.name << '\n';
        }
    }
    return Success;
}

// For the shell's completion: the values an option of add takes, one per line, as the tool
// spells them (the user name: its default).
int completeValue(const QString& option, QTextStream& out, QTextStream& err) {
    if (option == QLatin1String("user")) {
        out << interbasealias::defaultUserName() << '\n';
        return Success;
    }
    for (const ModeOption& mode : modeOptions()) {
        if (mode.name == option) {
            for (const QString& choice : mode.choices()) {
                out << choice << '\n';
            }
            return Success;
        }
    }
    return usage(err, QStringLiteral("--complete-value takes user, passthru or qrymode"));
}

// A word a command takes after its name: as the help shows it, as a usage error names it, and
// what the shell's completion offers for it.
struct Operand {
    enum class Offer { Nothing, AliasName, File };
    QString word;
    QString what;
    Offer offer;
};

// One command, described once: its parser, its help and the shell's completion all read it.
// Its name, the words it takes, the options of its own it accepts (besides --config; "all"
// stands for the words), and a line of help.
struct Command {
    QString name;
    QList<Operand> operands;
    QStringList options; // long names
    QString summary;
    int (*run)(const Invocation&);

    bool takesAll() const { return options.contains(QStringLiteral("all")); }
    // "test NAME | --all"
    QString synopsis() const {
        QStringList words{name};
        for (const Operand& operand : operands) {
            words.append(operand.word);
        }
        return words.join(u' ') + (takesAll() ? QStringLiteral(" | --all") : QString());
    }
    // "one alias name, or --all", for "test takes ..."
    QString takes() const {
        if (operands.isEmpty()) {
            return QStringLiteral("no arguments");
        }
        QStringList whats;
        for (const Operand& operand : operands) {
            whats.append(operand.what);
        }
        return whats.join(QStringLiteral(" and ")) + (takesAll() ? QStringLiteral(", or --all") : QString());
    }
};

const QList<Command>& commands() {
    const QString json = QStringLiteral("json");
    const Operand existing{QStringLiteral("NAME"), QStringLiteral("one alias name"), Operand::Offer::AliasName};
    static const QList<Command> table = {
        {QStringLiteral("list"),
         {},
         {json},
         QStringLiteral("one line per alias: name, driver type and SERVER\n"
                        "NAME, separated by tabs"),
         list},
        {QStringLiteral("show"),
         {existing},
         {json},
         QStringLiteral("the alias's driver type and parameters, one\n"
                        "KEY=VALUE per line"),
         show},
        {QStringLiteral("remove"), {existing}, {}, QStringLiteral("removes the alias from the configuration"), remove},
        {QStringLiteral("test"),
         {existing},
         {json, QStringLiteral("all")},
         QStringLiteral("opens the alias's database (--all: every alias's) as\n"
                        "its user and prints the engine's and client's\n"
                        "versions and the database's settings (password:\n"
                        "$ISC_PASSWORD, else asked for on a terminal)"),
         test},
        {QStringLiteral("add"),
         {{QStringLiteral("NAME"), QStringLiteral("an alias name"), Operand::Offer::Nothing},
          {QStringLiteral("SERVER-NAME"), QStringLiteral("its database"), Operand::Offer::File}},
         {QStringLiteral("user"), QStringLiteral("passthru"), QStringLiteral("qrymode"), QStringLiteral("test")},
         QStringLiteral("creates the alias as Brenmoor's window does, of\n"
                        "driver type INTRBASE, for the database SERVER-NAME\n"
                        "(a relative path made whole); --test: only once its\n"
                        "database opens, as test opens it"),
         add},
        {QStringLiteral("path"),
         {},
         {json},
         QStringLiteral("the configuration file in use, a tab, and what\n"
                        "chose it"),
         path},
    };
    return table;
}

const Command* findCommand(const QString& name) {
    const QList<Command>& all = commands();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return found == all.end() ? nullptr : &*found;
}

QString description() {
    QString text = QStringLiteral("Lists, shows, tests, adds and removes the database engine's aliases, and\n"
                                  "tells which configuration file holds them.\n\nCommands:\n");
    qsizetype width = 0;
    for (const Command& command : commands()) {
        width = std::max(width, command.synopsis().size());
    }
    // A summary's further lines stand under its first.
    const QString indent = QStringLiteral("\n") + QString(width + 5, u' ');
    for (const Command& command : commands()) {
        text += QStringLiteral("  ") + command.synopsis().leftJustified(width + 3) +
                QString(command.summary).replace(u'\n', indent) + u'\n';
    }
    text += QStringLiteral("\nA NAME, and a mode of add, match without regard to letter case.\n"
                           "Exit status: 0 on success; 1 when the alias does not exist (add: already\n"
                           "exists), the file that --config names does not exist, the configuration\n"
                           "cannot be read, parsed or written, test cannot open a database (--all:\n"
                           "any one), add is refused, or the output cannot be written; 2 for a usage\n"
                           "error.");
    return text;
}

// "--json is for list, show, test and path": the commands that accept an option.
QString optionIsFor(const QString& option) {
    QStringList names;
    for (const Command& command : commands()) {
        if (command.options.contains(option)) {
            names.append(command.name);
        }
    }
    const QString last = names.takeLast();
    return QStringLiteral("--%1 is for %2")
        .arg(option, names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

// For the shell's completion, from the commands' descriptions: without a command, the
// commands ("command list") and every option; with one, the options it accepts ("option
// --json") and what each of its words offers, in order ("operand alias", "operand file",
// "operand none").
int completeWords(const QString& name, const QList<QCommandLineOption>& general,
                  const QList<QCommandLineOption>& ofCommands, QTextStream& out, QTextStream& err) {
    const Command* command = name.isEmpty() ? nullptr : findCommand(name);
    if (!name.isEmpty() && !command) {
        return usage(err, QStringLiteral("unknown command \"%1\"").arg(controlpictures::shown(name)));
    }
    if (!command) {
        for (const Command& each : commands()) {
            out << "command " << each.name << '\n';
        }
    }
    for (const QCommandLineOption& option : general) {
        out << "option --" << option.names().constLast() << '\n';
    }
    for (const QCommandLineOption& option : ofCommands) {
        if (!command || command->options.contains(option.names().constLast())) {
            out << "option --" << option.names().constLast() << '\n';
        }
    }
    if (command) {
        for (const Operand& operand : command->operands) {
            out << "operand "
                << (operand.offer == Operand::Offer::AliasName ? "alias"
                    : operand.offer == Operand::Offer::File    ? "file"
                                                               : "none")
                << '\n';
        }
    }
    return Success;
}

// What the parser refused, in the tool's words: Qt's own ("Unknown option 'frob'.") name an
// option without its dashes and read as another program's.
QString parseError(const QCommandLineParser& parser, const QStringList& arguments) {
    const auto dashed = [](const QString& name) { return QLatin1String(name.size() == 1 ? "-" : "--") + name; };
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        return QStringLiteral("unknown option \"%1\"").arg(controlpictures::shown(dashed(unknown.first())));
    }
    // Otherwise a value is missing at the end or given to an option that takes none: the
    // parser has read every option by now, so each name is one it knows.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString& word = arguments.at(i);
        if (!word.startsWith(u'-')) {
            continue;
        }
        const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
        const bool valued = !parser.value(name).isEmpty() || word.contains(u'=');
        if (word.contains(u'=') && parser.values(name).isEmpty()) {
            return QStringLiteral("%1 takes no value").arg(dashed(name));
        }
        if (i == arguments.size() - 1 && !valued) {
            return QStringLiteral("%1 needs a value").arg(dashed(name));
        }
    }
    return parser.errorText();
}

int dispatch(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    // Not addHelpOption(): it adds --help-all, for Qt's own options, which this tool has not.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Prints this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Prints the version."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("The engine's configuration file (default: $BRENMOOR_ENGINE_CONFIG, else "
                       "$XDG_CONFIG_HOME/brenmoor/engine.cfg)."),
        QStringLiteral("path"));
    QCommandLineOption completeNames(QStringLiteral("complete-name"), QString(), QStringLiteral("prefix"));
    completeNames.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption completeValues(QStringLiteral("complete-value"), QString(), QStringLiteral("option"));
    completeValues.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption completeCommand(QStringLiteral("complete-command"), QString(), QStringLiteral("command"));
    completeCommand.setFlags(QCommandLineOption::HiddenFromHelp);
    // The options a command accepts of its own (Command::options).
    QList<QCommandLineOption> commandOptions = {
        QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print list, show, test and path as JSON.")),
        QCommandLineOption(QStringLiteral("all"), QStringLiteral("test: every alias.")),
        QCommandLineOption(QStringLiteral("test"), QStringLiteral("add: open the database first.")),
        QCommandLineOption(QStringLiteral("user"),
                           QStringLiteral("add: the USER NAME (default: %1).").arg(interbasealias::defaultUserName()),
                           QStringLiteral("name")),
    };
    for (const ModeOption& mode : modeOptions()) {
        commandOptions.append(QCommandLineOption(
            mode.name,
            QStringLiteral("add: the %1, %2 (default: %3).")
                .arg(mode.parameter, choicesText(mode.choices()), mode.choices().at(mode.defaultChoice)),
            QStringLiteral("mode")));
    }
    parser.addOptions({help, version, config, completeNames, completeValues, completeCommand});
    parser.addOptions(commandOptions);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("one of the commands above"));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("what the command takes"),
                                 QStringLiteral("[arguments]"));

    // parse(), not process(): process() exits with 1 on a usage error, which means failure here.
    if (!parser.parse(arguments)) {
        return usage(err, parseError(parser, arguments));
    }
    if (parser.isSet(help)) {
        // The parser names the program by the path it was started by; the help names it plainly.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: brenmoor-aliases [options] command [arguments]"));
        out << text;
        return Success;
    }
    if (parser.isSet(version)) {
        out << "brenmoor-aliases " << BRENMOOR_VERSION << '\n';
        return Success;
    }

    ConfigChoice choice{engine::ConfigFile::defaultPath(), qEnvironmentVariableIsEmpty(engine::ConfigFile::PathVariable)
                                                               ? ConfigChoice::Source::Default
                                                               : ConfigChoice::Source::Environment};
    if (parser.isSet(config)) {
        choice = {parser.value(config), ConfigChoice::Source::Option};
    }
    QStringList positional = parser.positionalArguments();
    if (parser.isSet(completeNames)) {
        return positional.isEmpty() ? completeName(choice, parser.value(completeNames), out)
                                    : usage(err, QStringLiteral("--complete-name takes no command"));
    }

    if (parser.isSet(completeCommand)) {
        return positional.isEmpty()
                   ? completeWords(parser.value(completeCommand), {config, help, version}, commandOptions, out, err)
                   : usage(err, QStringLiteral("--complete-command takes no command"));
    }

    if (parser.isSet(completeValues)) {
        return positional.isEmpty() ? completeValue(parser.value(completeValues), out, err)
                                    : usage(err, QStringLiteral("--complete-value takes no command"));
    }

    const QString name = positional.isEmpty() ? QString() : positional.takeFirst();
    const Command* command = findCommand(name);
    if (!command) {
        return usage(err, name.isEmpty() ? QStringLiteral("a command is missing")
                                         : QStringLiteral("unknown command \"%1\"").arg(controlpictures::shown(name)));
    }
    // --all stands for the name.
    if (positional.size() != (parser.isSet(QStringLiteral("all")) ? 0 : command->operands.size())) {
        return usage(err, QStringLiteral("%1 takes %2").arg(command->name, command->takes()));
    }
    for (const QCommandLineOption& option : commandOptions) {
        const QString optionName = option.names().constLast();
        if (parser.isSet(option) && !command->options.contains(optionName)) {
            return usage(err, optionIsFor(optionName));
        }
    }
    return command->run(Invocation{positional, parser, choice, parser.isSet(QStringLiteral("json")),
                                   parser.isSet(QStringLiteral("all")), out, err});
}

} // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    int code = dispatch(arguments, out, err);
    // A full disk shows only when the output is flushed: output cut short is not a success.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        const QIODevice* device = out.device();
        err << "brenmoor-aliases: cannot write to standard output"
            << (device ? QStringLiteral(": ") + device->errorString() : QString()) << '\n';
        code = code == Success ? Failure : code;
    }
    err.flush();
    return code;
}

} // namespace brenmoor::aliases::aliasadmin
