// brenmoor-aliases test against a real Firebird 3: databases made here by isql-fb, files that
// are no database, a server started in a folder of this test on a port of its own (refused and
// accepted passwords, the prompt on a terminal), and the tool run without Qt's driver, without
// the Firebird client and without the embedded engine. Every lock and temporary file of the
// engine stays in this test's folders (FIREBIRD_LOCK, FIREBIRD_TMP).

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AdminRun.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

namespace {

const QString password = QStringLiteral("Brenmoor-7");

// A port on the loopback interface that nothing listens on (just given back by the kernel).
quint16 freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no free port");
    }
    close(s);
    return ntohs(address.sin_port);
}

bool listening(quint16 port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

// isql-fb on a script; its standard output, or an exception with what it said.
QString isql(const QStringList& arguments, const QByteArray& script,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    // isql-fb drops the letters it cannot read in its locale, and a bare system has only C.
    QProcessEnvironment utf8 = environment;
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(utf8);
    process.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q")} + arguments);
    process.write(script);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        throw std::runtime_error("isql-fb " + arguments.join(u' ').toStdString() +
                                 " failed (is firebird3.0-utils "
                                 "installed? scripts/bootstrap test): " +
                                 process.readAllStandardError().toStdString() + process.errorString().toStdString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString createDatabase(const QString& path) {
    return QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n").arg(path);
}

// What isql-fb's SHOW VERSION says of the database it is connected to: the engine's version
// without its build number ("LI-V3.0.11.33637" gives "3.0.11") and the on-disk structure.
struct IsqlVersions {
    QString engine;
    QString onDiskStructure;
};

IsqlVersions isqlVersions(const QString& shown) {
    const QRegularExpressionMatch engine =
        QRegularExpression(QStringLiteral(R"(Server version:\s*\n.*version "[A-Z]+-V(\d+\.\d+\.\d+)\.)")).match(shown);
    const QRegularExpressionMatch ods =
        QRegularExpression(QStringLiteral(R"(on disk structure version (\d+\.\d+))")).match(shown);
    if (!engine.hasMatch() || !ods.hasMatch()) {
        throw std::runtime_error("cannot read isql-fb's SHOW VERSION: " + shown.toStdString());
    }
    return {engine.captured(1), ods.captured(1)};
}

QByteArray section(const QString& name, const QString& type, const QString& server, const QString& user) {
    QString text = QStringLiteral("[%1]\nTYPE=%2\n").arg(name, type);
    if (!server.isNull()) {
        text += QStringLiteral("SERVER NAME=%1\n").arg(server);
    }
    if (!user.isNull()) {
        text += QStringLiteral("USER NAME=%1\n").arg(user);
    }
    return text.toUtf8();
}

const QByteArray header = "# Brenmoor engine configuration, format 1\n";

// The engine's folders (locks, temporary files) for this process, the databases isql-fb made,
// and a Firebird server with a security database of its own, listening on a free port.
class ConnectionCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        const QDir dir(folder->path());
        for (const char* sub : {"lock", "tmp", "server/lock", "server/tmp"}) {
            dir.mkpath(QString::fromLatin1(sub));
        }
        // Read by the client library once, at its first use: set before any database is opened.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
        qputenv("FIREBIRD_TMP", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");

        // A blank and a non-ASCII letter in the path: the name must reach the engine whole.
        database = dir.filePath(QStringLiteral("shop data Δ/shop.gdb"));
        dir.mkpath(QStringLiteral("shop data Δ"));
        versions = isqlVersions(isql({}, (createDatabase(database) + QStringLiteral("SHOW VERSION;\n")).toUtf8()));

        startServer(dir);
    }

    // The server reads its configuration from its own root (FIREBIRD): its port, loopback only,
    // and a security database that holds SYSDBA with the test's password.
    static void startServer(const QDir& dir) {
        const QString root = dir.filePath(QStringLiteral("server"));
        serverPort = freePort();
        ScratchHome::writeFile(root + QStringLiteral("/firebird.conf"),
                               QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                              "SecurityDatabase = %2/security3.fdb\n")
                                   .arg(serverPort)
                                   .arg(root)
                                   .toUtf8());
        for (const char* shared : {"firebird.msg", "intl"}) {
            QFile::link(QStringLiteral(FIREBIRD_DIR "/") + QLatin1String(shared), root + u'/' + QLatin1String(shared));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBIRD"), root);
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
        environment.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
        remoteDatabase = root + QStringLiteral("/remote.gdb");
        isql({},
             (createDatabase(root + QStringLiteral("/security3.fdb")) +
              QStringLiteral("CREATE USER SYSDBA PASSWORD '%1';\nCOMMIT;\n").arg(password) +
              createDatabase(remoteDatabase))
                 .toUtf8(),
             environment);

        server = std::make_unique<QProcess>();
        server->setProcessEnvironment(environment);
        server->setStandardOutputFile(root + QStringLiteral("/server.out"));
        server->setStandardErrorFile(root + QStringLiteral("/server.out"), QIODevice::Append);
        server->start(QStringLiteral("/usr/sbin/firebird"), {});
        if (!server->waitForStarted(30000)) {
            serverProblem = "/usr/sbin/firebird does not start (is firebird3.0-server installed? scripts/bootstrap "
                            "test): " +
                            server->errorString().toStdString();
            return;
        }
        for (int i = 0; i < 300 && !listening(serverPort); ++i) {
            if (server->waitForFinished(100)) {
                serverProblem = "the Firebird server stopped at once: " +
                                ScratchHome::readFile(root + QStringLiteral("/server.out")).toStdString();
                return;
            }
        }
        if (!listening(serverPort)) {
            serverProblem = "the Firebird server does not listen on its port";
        }
    }

    static void TearDownTestSuite() {
        if (server && server->state() != QProcess::NotRunning) {
            server->terminate();
            if (!server->waitForFinished(15000)) {
                server->kill();
                server->waitForFinished(15000);
            }
        }
        server.reset();
        // folder goes at the process's exit, after the engine in this process has shut down
        // with its lock files there.
    }

    // The configuration holds sections; the tool reads it from BRENMOOR_ENGINE_CONFIG.
    void writeConfig(const QByteArray& sections) {
        config = header + sections;
        ScratchHome::writeFile(home.engineConfigPath(), config);
    }

    QString remoteName() const { return QStringLiteral("127.0.0.1/%1:%2").arg(serverPort).arg(remoteDatabase); }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString database;
    static inline IsqlVersions versions;
    static inline std::unique_ptr<QProcess> server;
    static inline quint16 serverPort = 0;
    static inline QString remoteDatabase;
    static inline std::string serverProblem;

    ScratchHome home;
    QByteArray config;
};

TEST_F(ConnectionCheckTest, OpensADatabaseMadeByIsqlAndReportsTheVersionsIsqlReports) {
    // Firebird 3 makes databases of on-disk structure 12.0.
    ASSERT_EQ(versions.onDiskStructure, QStringLiteral("12.0"));
    writeConfig(section(QStringLiteral("Shop"), QStringLiteral("INTRBASE"), database, QStringLiteral("sysdba")));

    const Outcome plain = run({QStringLiteral("test"), QStringLiteral("SHOP")});
    EXPECT_EQ(plain.code, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.err, QString());
    EXPECT_EQ(plain.out, QStringLiteral("Shop: %1 opened as SYSDBA; engine %2, on-disk structure 12.0\n")
                             .arg(database, versions.engine));

    const Outcome json = run({QStringLiteral("test"), QStringLiteral("--json"), QStringLiteral("Shop")});
    EXPECT_EQ(json.code, 0) << json.err.toStdString();
    EXPECT_EQ(json.out, QStringLiteral(R"({
    "database": "%1",
    "engineVersion": "%2",
    "name": "Shop",
    "onDiskStructure": "12.0",
    "user": "SYSDBA"
}
)")
                            .arg(database, versions.engine));
    EXPECT_EQ(ScratchHome::readFile(home.engineConfigPath()), config);
}

TEST_F(ConnectionCheckTest, EachFailureExitsWithOneAndTheReasonUnderTheAliasName) {
    const QDir dir(home.root());
    const QString text = dir.filePath(QStringLiteral("notes.gdb"));
    const QString page = dir.filePath(QStringLiteral("page.gdb"));
    const QString empty = dir.filePath(QStringLiteral("empty.gdb"));
    const QString old = dir.filePath(QStringLiteral("old.gdb"));
    const QString missing = dir.filePath(QStringLiteral("missing.gdb"));
    ScratchHome::writeFile(text, "Not a database.\n");
    ScratchHome::writeFile(page, QByteArray("Not a database either, but longer than a page.\n").repeated(200));
    ScratchHome::writeFile(empty, QByteArray());
    // The first page of a database made by InterBase 6: a header page (type 1) of 1,024 bytes
    // whose on-disk structure is 10, without the flag that Firebird sets in its own.
    QByteArray interBase(4096, '\0');
    interBase[0] = 1;
    interBase[17] = 4;
    interBase[18] = 10;
    ScratchHome::writeFile(old, interBase);
    const QString nowhere = QStringLiteral("127.0.0.1/%1:/srv/shop.gdb").arg(freePort());
    home.setEnv("ISC_PASSWORD", password.toUtf8()); // no prompt for the server name, whatever stdin is

    const QString intrbase = QStringLiteral("INTRBASE");
    const QString user = QStringLiteral("SYSDBA");
    struct Case {
        QString alias;
        QByteArray section;
        QString reason;
    };
    const QList<Case> cases = {
        {QStringLiteral("Notes"), section(QStringLiteral("Notes"), intrbase, text, user),
         QStringLiteral("I/O error during \"read\" operation for file \"%1\" - File size is less than expected")
             .arg(text)},
        {QStringLiteral("Page"), section(QStringLiteral("Page"), intrbase, page, user),
         QStringLiteral("file %1 is not a valid database").arg(page)},
        {QStringLiteral("Empty"), section(QStringLiteral("Empty"), intrbase, empty, user),
         QStringLiteral("I/O error during \"read\" operation for file \"%1\" - File size is less than expected")
             .arg(empty)},
        {QStringLiteral("Missing"), section(QStringLiteral("Missing"), intrbase, missing, user),
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" - Error while trying to open file - No "
                        "such file or directory")
             .arg(missing)},
        {QStringLiteral("Old"), section(QStringLiteral("Old"), intrbase, old, user),
         QStringLiteral("unsupported on-disk structure for file %1; found 10.0, support 12.2 (the file is of an older "
                        "on-disk structure than this engine opens, as a database made by InterBase is: back it up "
                        "with the gbak of the engine that made it and restore it with this engine's gbak)")
             .arg(old)},
        {QStringLiteral("Nowhere"), section(QStringLiteral("Nowhere"), intrbase, nowhere, user),
         QStringLiteral(
             "Unable to complete network request to host \"127.0.0.1\". - Failed to establish a connection.")},
        {QStringLiteral("Nobody"), section(QStringLiteral("Nobody"), intrbase, database, QString()),
         QStringLiteral("the alias has no USER NAME")},
        {QStringLiteral("Nothing"), section(QStringLiteral("Nothing"), intrbase, QString(), user),
         QStringLiteral("the alias has no SERVER NAME")},
        {QStringLiteral("Drive"),
         section(QStringLiteral("Drive"), intrbase, QStringLiteral("C:\\Data\\shop.gdb"), user),
         QStringLiteral("C:\\Data\\shop.gdb is a path in another system's form (a drive or a network share), which "
                        "no engine here can open: the alias needs this system's path, or server:path")},
        {QStringLiteral("Share"),
         section(QStringLiteral("Share"), intrbase, QStringLiteral("\\\\office\\shop.gdb"), user),
         QStringLiteral("\\\\office\\shop.gdb is a path in another system's form (a drive or a network share), which "
                        "no engine here can open: the alias needs this system's path, or server:path")},
        {QStringLiteral("Tables"), section(QStringLiteral("Tables"), QStringLiteral("STANDARD"), dir.path(), QString()),
         QStringLiteral("a STANDARD alias names no database server; test opens INTRBASE aliases")},
    };
    QByteArray sections;
    for (const Case& c : cases) {
        sections += c.section;
    }
    writeConfig(sections);

    for (const Case& c : cases) {
        const Outcome r = run({QStringLiteral("test"), c.alias});
        EXPECT_EQ(r.code, 1) << c.alias.toStdString();
        EXPECT_EQ(r.out, QString()) << c.alias.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: %1: %2\n").arg(c.alias, c.reason));
    }
    const Outcome unknown = run({QStringLiteral("test"), QStringLiteral("Shop")});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, QStringLiteral("brenmoor-aliases: No alias named \"Shop\".\n"));
    EXPECT_EQ(ScratchHome::readFile(home.engineConfigPath()), config);
}

TEST_F(ConnectionCheckTest, AServerRefusesAWrongPasswordAndOpensWithTheRightOne) {
    ASSERT_EQ(serverProblem, std::string());
    writeConfig(section(QStringLiteral("Remote"), QStringLiteral("INTRBASE"), remoteName(), QStringLiteral("sysdba")));

    home.setEnv("ISC_PASSWORD", "wrong");
    const Outcome refused = run({QStringLiteral("test"), QStringLiteral("Remote")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err, QStringLiteral("brenmoor-aliases: Remote: Your user name and password are not defined. Ask "
                                          "your database administrator to set up a Firebird login.\n"));

    home.setEnv("ISC_PASSWORD", password.toUtf8());
    const Outcome accepted = run({QStringLiteral("test"), QStringLiteral("Remote")});
    EXPECT_EQ(accepted.code, 0) << accepted.err.toStdString();
    EXPECT_EQ(accepted.err, QString());
    EXPECT_EQ(accepted.out, QStringLiteral("Remote: %1 opened as SYSDBA; engine %2, on-disk structure 12.0\n")
                                .arg(remoteName(), versions.engine));
}

// Everything a terminal shows from the start of the program to its end; the program's exit
// code. What is typed is sent once the prompt has appeared.
struct TerminalSession {
    int code = -1;
    QByteArray screen;
};

TerminalSession onTerminal(const QStringList& arguments, const QByteArray& prompt, const QByteArray& typed) {
    std::vector<QByteArray> storage{QByteArray(BRENMOOR_ALIASES_TOOL)};
    for (const QString& argument : arguments) {
        storage.push_back(argument.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    TerminalSession session;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    bool sent = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break; // the program ended and closed the terminal
        }
        session.screen.append(buffer, n);
        if (!sent && session.screen.contains(prompt)) {
            (void)!write(master, typed.constData(), size_t(typed.size()));
            sent = true;
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    session.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return session;
}

TEST_F(ConnectionCheckTest, OnATerminalThePasswordIsAskedForWithoutEcho) {
    ASSERT_EQ(serverProblem, std::string());
    writeConfig(section(QStringLiteral("Remote"), QStringLiteral("INTRBASE"), remoteName(), QStringLiteral("sysdba")));
    const QByteArray prompt = QStringLiteral("Password for sysdba at %1: ").arg(remoteName()).toUtf8();

    const TerminalSession session =
        onTerminal({QStringLiteral("test"), QStringLiteral("Remote")}, prompt, password.toUtf8() + '\n');
    EXPECT_EQ(session.code, 0);
    // The terminal turns each line break into CR LF; the password would stand after the
    // prompt if it were echoed.
    EXPECT_EQ(session.screen, prompt + "\r\n" +
                                  QStringLiteral("Remote: %1 opened as SYSDBA; engine %2, on-disk structure 12.0\r\n")
                                      .arg(remoteName(), versions.engine)
                                      .toUtf8());
}

// The tool as its own process, copied into a folder whose qt.conf names the Qt plug-ins it
// finds (the system's are not looked at then), with the environment given.
Outcome runCopy(const QString& folder, const QString& plugins, const QProcessEnvironment& environment,
                const QStringList& arguments) {
    QDir().mkpath(plugins);
    const QString tool = folder + QStringLiteral("/brenmoor-aliases");
    QFile::copy(QStringLiteral(BRENMOOR_ALIASES_TOOL), tool);
    ScratchHome::writeFile(folder + QStringLiteral("/qt.conf"),
                           QStringLiteral("[Paths]\nPlugins = %1\n").arg(plugins).toUtf8());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    process.closeWriteChannel();
    Outcome r;
    if (process.waitForFinished(60000)) {
        r.code = process.exitCode();
    }
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

TEST_F(ConnectionCheckTest, AMissingPackageIsNamed) {
    writeConfig(section(QStringLiteral("Shop"), QStringLiteral("INTRBASE"), database, QStringLiteral("sysdba")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
    const QStringList arguments = {QStringLiteral("test"), QStringLiteral("Shop")};
    const QString systemPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);

    // No Qt driver: no plug-in at all.
    const QString bare = home.path(QStringLiteral("bare"));
    const Outcome noDriver = runCopy(bare, bare + QStringLiteral("/plugins"), environment, arguments);
    EXPECT_EQ(noDriver.code, 1);
    EXPECT_EQ(noDriver.err, QStringLiteral("brenmoor-aliases: Shop: Qt's Firebird driver (QIBASE) is not installed: "
                                           "it is in the Debian package libqt6sql6-ibase\n"));

    // No client: the driver asks for a client library of a name that no package has.
    const QString clientless = home.path(QStringLiteral("clientless"));
    QByteArray driver = ScratchHome::readFile(systemPlugins + QStringLiteral("/sqldrivers/libqsqlibase.so"));
    ASSERT_TRUE(driver.contains(QByteArrayLiteral("libfbclient.so.2\0"))) << "libqt6sql6-ibase is not installed";
    driver.replace(QByteArrayLiteral("libfbclient.so.2\0"), QByteArrayLiteral("libfbclient.so.9\0"));
    ScratchHome::writeFile(clientless + QStringLiteral("/plugins/sqldrivers/libqsqlibase.so"), driver);
    const Outcome noClient = runCopy(clientless, clientless + QStringLiteral("/plugins"), environment, arguments);
    EXPECT_EQ(noClient.code, 1);
    EXPECT_EQ(noClient.err, QStringLiteral("brenmoor-aliases: Shop: Qt's Firebird driver (QIBASE) cannot be loaded: "
                                           "the Firebird client library it needs is in the Debian package "
                                           "libfbclient2\n"));

    // No embedded engine: a client configured with the network providers alone, as one without
    // firebird3.0-server-core is, and nothing listening where it looks for a server.
    const QString engineless = home.path(QStringLiteral("engineless"));
    ScratchHome::writeFile(
        engineless + QStringLiteral("/root/firebird.conf"),
        QStringLiteral("Providers = Remote, Loopback\nRemoteServicePort = %1\n").arg(freePort()).toUtf8());
    QFile::link(QStringLiteral(FIREBIRD_DIR "/firebird.msg"), engineless + QStringLiteral("/root/firebird.msg"));
    QProcessEnvironment clientOnly = environment;
    clientOnly.insert(QStringLiteral("FIREBIRD"), engineless + QStringLiteral("/root"));
    const Outcome noEngine = runCopy(engineless, systemPlugins, clientOnly, arguments);
    EXPECT_EQ(noEngine.code, 1);
    EXPECT_EQ(noEngine.err,
              QStringLiteral("brenmoor-aliases: Shop: Unable to complete network request to host \"localhost\". - "
                             "Failed to establish a connection. (no embedded engine opened the local file: it is in "
                             "the Debian package firebird3.0-server-core)\n"));

    for (const Outcome& r : {noDriver, noClient, noEngine}) {
        EXPECT_EQ(r.out, QString());
    }
}

} // namespace
