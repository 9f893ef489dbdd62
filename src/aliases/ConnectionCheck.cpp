#include "aliases/ConnectionCheck.h"

#include "core/ControlPictures.h"
#include "engine/InterbaseAlias.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <clocale>
#include <langinfo.h>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace brenmoor::aliases::connectioncheck {

namespace {

namespace controlpictures = core::controlpictures;
using engine::Alias;

const QString driverName = QStringLiteral("QIBASE");
const QString connectionName = QStringLiteral("brenmoor-aliases test");

// A drive ("C:\", "C:/") or a share ("\\server\share"): the client here would take the drive
// letter for a server's name and look it up on the network.
bool isOtherSystemsPath(const QString& database) {
    static const QRegularExpression form(QStringLiteral(R"(^([A-Za-z]:[\\/]|\\\\))"));
    return form.match(database).hasMatch();
}

// A name the client sends to a server: "host:path", "host/port:path" (a host of two
// characters or more, as a drive letter is one) or the "inet://" forms.
bool isOnServer(const QString& database) {
    static const QRegularExpression server(QStringLiteral(R"(^(inet[46]?://|[^/\\:]{2,}(/[^/\\:]*)?:))"));
    return server.match(database).hasMatch();
}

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

// The engine's message, with what it leaves unsaid for the user of this system.
QString engineMessage(const QSqlError& error, bool onServer) {
    QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (error.nativeErrorCode() == QLatin1String("-820")) {
        message +=
            QStringLiteral(" (the file is of an older on-disk structure than this engine opens, as a database made "
                           "by InterBase is: back it up with the gbak of the engine that made it and restore it "
                           "with this engine's gbak)");
    } else if (!onServer && message.startsWith(QLatin1String("Unable to complete network request"))) {
        message += QStringLiteral(" (no embedded engine opened the local file: it is in the Debian package "
                                  "firebird3.0-server-core)");
    }
    return message;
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
    if (isOtherSystemsPath(database)) {
        return fail(alias,
                    QStringLiteral("%1 is a path in another system's form (a drive or a network share), which no "
                                   "engine here can open: the alias needs this system's path, or server:path")
                        .arg(database));
    }
    if (!QSqlDatabase::isDriverAvailable(driverName)) {
        return fail(alias, QStringLiteral("Qt's Firebird driver (QIBASE) is not installed: it is in the Debian package "
                                          "libqt6sql6-ibase"));
    }

    const bool onServer = isOnServer(database);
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
