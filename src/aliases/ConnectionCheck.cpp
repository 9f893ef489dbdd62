#include "aliases/ConnectionCheck.h"

#include "core/ControlPictures.h"
#include "core/DatabasePath.h"
#include "engine/InterbaseAlias.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <dlfcn.h>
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

// What the prompt gave: nothing without a terminal, a password, or nothing when the user ended
// the input (Ctrl-D) instead.
struct Prompted {
    bool onTerminal = false;
    std::optional<QString> password;
};

// One line from the terminal on standard input, read with its echo off. The echo goes off
// before the prompt shows, so that nothing typed after the prompt is echoed or thrown away.
Prompted promptedPassword(const QString& prompt, QTextStream& err) {
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
        return {};
    }
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    err << prompt;
    err.flush();
    QByteArray line;
    char c = 0;
    bool ended = true;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            ended = false;
            break;
        }
        line += c;
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << '\n';
    err.flush();
    return {true, ended ? std::nullopt : std::optional(QString::fromLocal8Bit(line))};
}

// A driver whose library cannot be loaded makes Qt warn on stderr; the reason is printed instead.
QSqlDatabase addDatabaseQuietly() {
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QSqlDatabase database = QSqlDatabase::addDatabase(driverName, connectionName);
    qInstallMessageHandler(previous);
    return database;
}

// The client library that the driver loaded, by the name it links: its series and its folder,
// beside which Debian keeps each series' root (/usr/lib/<arch>/firebird/<series>).
struct Client {
    QString series;
    QString version; // with its build: "3.0.11.33637"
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
        // Its first two numbers are InterBase's too: Firebird's own version is the series, then the
        // release and the build.
        static const QRegularExpression series(QStringLiteral(R"(-V\d+\.\d+\.(\d+\.\d+) Firebird (\d+\.\d+)$)"));
        const QRegularExpressionMatch match = series.match(QString::fromLatin1(text));
        if (match.hasMatch()) {
            Client c;
            c.series = match.captured(2);
            c.version = c.series + u'.' + match.captured(1);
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

QString engineMessage(const QString& message, const QString& code, const Attempt& attempt,
                      const Installation& installation) {
    QString advice;
    if (code == QLatin1String("-820")) {
        advice = onDiskStructureAdvice(message, installation);
    } else if (message.startsWith(QLatin1String("Unable to complete network request"))) {
        // A local name with a colon reads to the client as a server's: the engine was not asked.
        if (!attempt.onServer && !attempt.database.contains(u':') && !installation.clientSeries.isEmpty() &&
            !installation.hasEngine(installation.clientSeries)) {
            advice = QStringLiteral("no embedded engine opened the local file: it is in the Debian package "
                                    "firebird%1-server-core")
                         .arg(installation.clientSeries);
        }
    } else if (!attempt.withPassword && message.startsWith(QLatin1String("Your user name and password are not"))) {
        advice =
            QStringLiteral("no password was given: set ISC_PASSWORD, or run test on a terminal to be asked for it");
    } else if (message.contains(QLatin1String("operating system directive access failed")) &&
               message.contains(QLatin1String("Permission denied"))) {
        advice = QStringLiteral("the engine's lock folder is another user's: set FIREBIRD_LOCK to a folder of your "
                                "own, as FIREBIRD_LOCK=$XDG_RUNTIME_DIR/firebird");
    }
    return advice.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, advice);
}

} // namespace detail

namespace {

// A refusal that is not the engine's.
Refusal refused(QString reason) {
    return {std::move(reason), std::nullopt};
}

// The engine's refusal for a failure of the driver: the client is loaded by now.
Refusal refusal(const QSqlError& error, const detail::Attempt& attempt) {
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode);
    return {detail::engineMessage(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                                  error.nativeErrorCode(), attempt, installation()),
            isCode && code != 0 ? std::optional(code) : std::nullopt};
}

// One row: the engine's own facts, and the database's from its monitoring table. A time with a
// zone (Firebird 4) is read as the session's time, as isql-fb shows it.
const QString factsQuery = QStringLiteral(
    "SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION'), CURRENT_USER, m.MON$ODS_MAJOR, m.MON$ODS_MINOR, "
    "m.MON$PAGE_SIZE, m.MON$SQL_DIALECT, d.RDB$CHARACTER_SET_NAME, m.MON$FORCED_WRITES, "
    "CAST(m.MON$CREATION_DATE AS TIMESTAMP), m.MON$OWNER FROM MON$DATABASE m CROSS JOIN RDB$DATABASE d");

// Opens the database as the user with the password, and reads the facts; the open is timed alone.
std::variant<Facts, Refusal> openAndRead(QSqlDatabase& db, const QString& database, const QString& user,
                                         const std::optional<QString>& password, bool onServer) {
    const detail::Attempt attempt{database, onServer, password.has_value()};
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password.value_or(QString()));
    QElapsedTimer clock;
    clock.start();
    if (!db.open()) {
        return refusal(db.lastError(), attempt);
    }
    Facts facts;
    facts.openMs = clock.elapsed();
    facts.onServer = onServer;
    QSqlQuery query(db);
    if (!query.exec(factsQuery) || !query.next()) {
        return refusal(query.lastError(), attempt);
    }
    facts.engineVersion = query.value(0).toString();
    facts.user = query.value(1).toString().trimmed();
    facts.onDiskStructure = QStringLiteral("%1.%2").arg(query.value(2).toInt()).arg(query.value(3).toInt());
    facts.pageSize = query.value(4).toInt();
    facts.dialect = query.value(5).toInt();
    facts.characterSet = query.value(6).isNull() ? QStringLiteral("NONE") : query.value(6).toString().trimmed();
    facts.forcedWrites = query.value(7).toInt() != 0;
    facts.created = query.value(8).toDateTime();
    facts.owner = query.value(9).toString().trimmed();
    if (const std::optional<Client> client = loadedClient()) {
        facts.clientVersion = client->version;
    }
    return facts;
}

} // namespace

std::variant<Facts, Refusal> open(const Alias& alias, QTextStream& err) {
    const QString intrbase = engine::interbasealias::driverType();
    if (alias.type.compare(intrbase, Qt::CaseInsensitive) != 0) {
        return refused(
            QStringLiteral("a %1 alias names no database server; test opens %2 aliases").arg(alias.type, intrbase));
    }
    const QString database = alias.parameter(QStringLiteral("SERVER NAME"));
    const QString user = alias.parameter(QStringLiteral("USER NAME"));
    if (database.isEmpty()) {
        return refused(QStringLiteral("the alias has no SERVER NAME"));
    }
    if (user.isEmpty()) {
        return refused(QStringLiteral("the alias has no USER NAME"));
    }
    // The client here would take a drive letter for a server's name and look it up on the network.
    const core::databasepath::Form form = core::databasepath::formOf(database);
    if (form == core::databasepath::Form::OtherSystem) {
        return refused(QStringLiteral("%1 is a path in another system's form (a drive or a network share), which no "
                                      "engine here can open: the alias needs this system's path, or server:path")
                           .arg(database));
    }
    if (!QSqlDatabase::isDriverAvailable(driverName)) {
        return refused(QStringLiteral(
            "Qt's Firebird driver (QIBASE) is not installed: it is in the Debian package libqt6sql6-ibase"));
    }

    const bool onServer = form == core::databasepath::Form::Server;
    std::variant<Facts, Refusal> outcome;
    {
        QSqlDatabase db = addDatabaseQuietly();
        if (!db.isValid()) {
            outcome = refused(QStringLiteral("Qt's Firebird driver (QIBASE) cannot be loaded: the Firebird client "
                                             "library it needs is in the Debian package libfbclient2"));
        } else {
            std::optional<QString> password;
            if (qEnvironmentVariableIsSet("ISC_PASSWORD")) {
                password = qEnvironmentVariable("ISC_PASSWORD");
            } else if (onServer) {
                const Prompted prompted =
                    promptedPassword(QStringLiteral("Password for %1 at %2: ")
                                         .arg(controlpictures::shown(user), controlpictures::shown(database)),
                                     err);
                if (prompted.onTerminal && !prompted.password) {
                    outcome = refused(QStringLiteral("cancelled at the password prompt"));
                }
                password = prompted.password;
            }
            if (std::holds_alternative<Facts>(outcome)) {
                outcome = openAndRead(db, database, user, password, onServer);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return outcome;
}

} // namespace brenmoor::aliases::connectioncheck
