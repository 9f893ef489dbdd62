#include "aliases/ConnectionCheck.h"

#include "core/ControlPictures.h"
#include "core/DatabasePath.h"
#include "engine/InterbaseAlias.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <clocale>
#include <dlfcn.h>
#include <langinfo.h>
#include <optional>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace brenmoor::aliases::connectioncheck {

namespace {

namespace controlpictures = core::controlpictures;
using engine::Alias;

const QString driverName = QStringLiteral("QIBASE");
const QString connectionName = QStringLiteral("brenmoor-aliases test");

// One line from the terminal on standard input, read with its echo off. The echo goes off
// before the prompt shows, so that nothing typed after the prompt is echoed or thrown away.
std::optional<QString> promptedPassword(const QString& prompt, QTextStream& err) {
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
        return std::nullopt;
    }
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    err << prompt;
    err.flush();
    QByteArray line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << '\n';
    err.flush();
    return QString::fromLocal8Bit(line);
}

// A driver whose library cannot be loaded makes Qt warn on stderr; the reason is printed instead.
QSqlDatabase addDatabaseQuietly() {
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QSqlDatabase database = QSqlDatabase::addDatabase(driverName, connectionName);
    qInstallMessageHandler(previous);
    return database;
}

struct Opened {
    QString user;
    QString engineVersion;
    QString onDiskStructure;
};

// The reason under the alias's name, on one line: the caller prints it as every other failure.
core::Error fail(const Alias& alias, const QString& reason) {
    return core::fail(QStringLiteral("%1: %2").arg(alias.name, reason));
}

// The client library that the driver loaded, by the name it links: its series and its folder,
// beside which Debian keeps each series' root (/usr/lib/<arch>/firebird/<series>).
struct Client {
    QString series;
    QString libraryFolder;
};

std::optional<Client> loadedClient() {
    void* library = dlopen("libfbclient.so.2", RTLD_NOLOAD | RTLD_LAZY);
    if (library == nullptr) {
        return std::nullopt;
    }
    // isc_get_client_major_version gives InterBase's 6 for every series; the version text ends in
    // the series ("LI-V6.3.5.3140 Firebird 4.0").
    using Version = void (*)(char*);
    const auto version = reinterpret_cast<Version>(dlsym(library, "isc_get_client_version"));
    Dl_info info{};
    std::optional<Client> client;
    if (version != nullptr && dladdr(reinterpret_cast<void*>(version), &info) != 0 && info.dli_fname != nullptr) {
        char text[256] = {};
        version(text);
        static const QRegularExpression series(QStringLiteral(R"( Firebird (\d+\.\d+)$)"));
        const QRegularExpressionMatch match = series.match(QString::fromLatin1(text));
        if (match.hasMatch()) {
            Client c;
            c.series = match.captured(1);
            c.libraryFolder =
                QFileInfo(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath()).canonicalFilePath();
            client = c;
        }
    }
    dlclose(library);
    return client;
}

detail::Installation installation() {
    const std::optional<Client> client = loadedClient();
    if (!client) {
        return {QString(), [](const QString&) { return false; }, [](const QString&) { return false; }};
    }
    const Client c = *client;
    return {c.series,
            [c](const QString& series) {
                // The client's own series is where FIREBIRD says, when set; every series' root is
                // where its tools' wrapper points FIREBIRD.
                const QString root = series == c.series && !qEnvironmentVariableIsEmpty("FIREBIRD")
                                         ? qEnvironmentVariable("FIREBIRD")
                                         : c.libraryFolder + QStringLiteral("/firebird/") + series;
                return !QDir(root + QStringLiteral("/plugins"))
                            .entryList({QStringLiteral("libEngine*.so")}, QDir::Files)
                            .isEmpty();
            },
            [](const QString& series) {
                return QFileInfo(QStringLiteral("/usr/lib/firebird/%1/bin/gbak").arg(series)).isExecutable();
            }};
}

} // namespace

namespace detail {

namespace {

// Who makes files of an on-disk structure, by its major number.
QString maker(int major) {
    if (major < 10) {
        return QStringLiteral("InterBase 5 or older");
    }
    if (major <= 11) {
        return QStringLiteral("InterBase or Firebird 1 to 2.5");
    }
    if (major == 12) {
        return QStringLiteral("Firebird 3");
    }
    if (major == 13) {
        return QStringLiteral("Firebird 4 or 5");
    }
    return QStringLiteral("a newer Firebird");
}

// The older series whose tools Debian installs beside a client's, for the wrapper's --fb-ver:
// Debian 13 has Firebird 3 (on-disk structure 12) beside its Firebird 4.
constexpr struct {
    const char* clientSeries;
    int odsMajor;
    const char* series;
} olderSeries{"4.0", 12, "3.0"};

// How to move a file of another on-disk structure to this engine's.
QString onDiskStructureAdvice(const QString& message, const Installation& installation) {
    static const QRegularExpression versions(QStringLiteral(R"(; found (\d+)\.(\d+), support (\d+)\.(\d+)$)"));
    const QRegularExpressionMatch match = versions.match(message);
    if (!match.hasMatch()) {
        return QString();
    }
    const int foundMajor = match.captured(1).toInt();
    const std::pair found{foundMajor, match.captured(2).toInt()};
    const std::pair supported{match.captured(3).toInt(), match.captured(4).toInt()};
    const QString madeBy = maker(foundMajor);
    if (found > supported) {
        return QStringLiteral("the file was made by %1, of a newer on-disk structure than this engine's: only a newer "
                              "engine opens it")
            .arg(madeBy);
    }
    QString advice =
        QStringLiteral("the file was made by %1, of an older on-disk structure than this engine's: ").arg(madeBy);
    if (installation.clientSeries != QLatin1String(olderSeries.clientSeries) || foundMajor != olderSeries.odsMajor) {
        return advice + QStringLiteral("back it up with that engine's gbak and restore it with this engine's gbak");
    }
    const QString series = QLatin1String(olderSeries.series);
    advice += QStringLiteral("back it up with gbak --fb-ver %1 and restore it with this engine's gbak").arg(series);
    const bool tools = installation.hasTools(series);
    const bool engine = installation.hasEngine(series);
    if (!tools && !engine) {
        advice += QStringLiteral("; %1's gbak is in the Debian package firebird%2-utils, its engine in "
                                 "firebird%2-server-core")
                      .arg(madeBy, series);
    } else if (!tools) {
        advice += QStringLiteral("; %1's gbak is in the Debian package firebird%2-utils").arg(madeBy, series);
    } else if (!engine) {
        advice += QStringLiteral("; %1's engine, which its gbak opens the file with, is in the Debian package "
                                 "firebird%2-server-core")
                      .arg(madeBy, series);
    }
    return advice;
}

} // namespace

QString engineMessage(const QString& message, const QString& code, bool onServer, const Installation& installation) {
    QString advice;
    if (code == QLatin1String("-820")) {
        advice = onDiskStructureAdvice(message, installation);
    } else if (!onServer && message.startsWith(QLatin1String("Unable to complete network request")) &&
               !installation.clientSeries.isEmpty() && !installation.hasEngine(installation.clientSeries)) {
        advice = QStringLiteral("no embedded engine opened the local file: it is in the Debian package "
                                "firebird%1-server-core")
                     .arg(installation.clientSeries);
    }
    return advice.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, advice);
}

} // namespace detail

namespace {

// The engine's message for a failure of the driver: the client is loaded by now.
QString engineMessage(const QSqlError& error, bool onServer) {
    return detail::engineMessage(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                                 error.nativeErrorCode(), onServer, installation());
}

} // namespace

core::Result<> run(const Alias& alias, bool json, QTextStream& out, QTextStream& err) {
    const QString intrbase = engine::interbasealias::driverType();
    if (alias.type.compare(intrbase, Qt::CaseInsensitive) != 0) {
        return fail(
            alias,
            QStringLiteral("a %1 alias names no database server; test opens %2 aliases").arg(alias.type, intrbase));
    }
    const QString database = alias.parameter(QStringLiteral("SERVER NAME"));
    const QString user = alias.parameter(QStringLiteral("USER NAME"));
    if (database.isEmpty()) {
        return fail(alias, QStringLiteral("the alias has no SERVER NAME"));
    }
    if (user.isEmpty()) {
        return fail(alias, QStringLiteral("the alias has no USER NAME"));
    }
    // The client here would take a drive letter for a server's name and look it up on the network.
    const core::databasepath::Form form = core::databasepath::formOf(database);
    if (form == core::databasepath::Form::OtherSystem) {
        return fail(alias,
                    QStringLiteral("%1 is a path in another system's form (a drive or a network share), which no "
                                   "engine here can open: the alias needs this system's path, or server:path")
                        .arg(database));
    }
    if (!QSqlDatabase::isDriverAvailable(driverName)) {
        return fail(alias, QStringLiteral("Qt's Firebird driver (QIBASE) is not installed: it is in the Debian package "
                                          "libqt6sql6-ibase"));
    }

    const bool onServer = form == core::databasepath::Form::Server;
    // Qt hands the client the name in UTF-8 whatever the locale, and the client reads it in the
    // locale's character set: under one that is not UTF-8 ("C") a non-ASCII path would not open.
    if (qstrcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setlocale(LC_CTYPE, "C.UTF-8");
    }
    std::optional<Opened> opened;
    QString failure;
    {
        QSqlDatabase db = addDatabaseQuietly();
        if (!db.isValid()) {
            failure = QStringLiteral("Qt's Firebird driver (QIBASE) cannot be loaded: the Firebird client library it "
                                     "needs is in the Debian package libfbclient2");
        } else {
            std::optional<QString> password;
            if (qEnvironmentVariableIsSet("ISC_PASSWORD")) {
                password = qEnvironmentVariable("ISC_PASSWORD");
            } else if (onServer) {
                password = promptedPassword(QStringLiteral("Password for %1 at %2: ")
                                                .arg(controlpictures::shown(user), controlpictures::shown(database)),
                                            err);
            }
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password.value_or(QString()));
            if (!db.open()) {
                failure = engineMessage(db.lastError(), onServer);
            } else {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION'), "
                                              "MON$ODS_MAJOR, MON$ODS_MINOR, CURRENT_USER FROM MON$DATABASE")) &&
                    query.next()) {
                    opened = Opened{query.value(3).toString().trimmed(), query.value(0).toString(),
                                    QStringLiteral("%1.%2").arg(query.value(1).toInt()).arg(query.value(2).toInt())};
                } else {
                    failure = engineMessage(query.lastError(), onServer);
                }
                query.finish();
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!opened) {
        return fail(alias, failure);
    }

    if (json) {
        const QJsonObject object{{QStringLiteral("name"), alias.name},
                                 {QStringLiteral("database"), database},
                                 {QStringLiteral("user"), opened->user},
                                 {QStringLiteral("engineVersion"), opened->engineVersion},
                                 {QStringLiteral("onDiskStructure"), opened->onDiskStructure}};
        out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    } else {
        out << controlpictures::shown(alias.name) << ": " << controlpictures::shown(database) << " opened as "
            << controlpictures::shown(opened->user) << "; engine " << opened->engineVersion << ", on-disk structure "
            << opened->onDiskStructure << '\n';
    }
    return {};
}

} // namespace brenmoor::aliases::connectioncheck
