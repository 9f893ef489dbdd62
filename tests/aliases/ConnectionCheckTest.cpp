// brenmoor-aliases test against the real Firebird of the release (3.0 on Debian 12, 4.0 on
// Debian 13, with Firebird 3 beside it there): databases made here by isql-fb, files that are no
// database or of another on-disk structure, a server started in a folder of this test on a port
// of its own (refused and accepted passwords, the prompt on a terminal), and the tool run without
// Qt's driver, without the Firebird client and without the embedded engine. Every lock and
// temporary file of the engine stays in this test's folders (FIREBIRD_LOCK, FIREBIRD_TMP).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <clocale>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <langinfo.h>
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
#include "aliases/ConnectionCheck.h"

namespace {

const QString password = QStringLiteral("Brenmoor-7");

// What the installed client's series makes and says.
struct Series {
    QString name;
    QString onDiskStructure; // of the databases it makes
    QString supported;       // in its refusal of another on-disk structure
    QString securityDatabase;
    QString enginePackage;
    int newerOds; // a Firebird on-disk structure after its own, and who the tool says makes it
    QString newerMaker;
    QString older; // a series that Debian installs beside it, whose files it refuses
};

const QList<Series> knownSeries = {
    {QStringLiteral("3.0"), QStringLiteral("12.0"), QStringLiteral("12.2"), QStringLiteral("security3.fdb"),
     QStringLiteral("firebird3.0-server-core"), 13, QStringLiteral("Firebird 4 or 5"), QString()},
    {QStringLiteral("4.0"), QStringLiteral("13.0"), QStringLiteral("13.0"), QStringLiteral("security4.fdb"),
     QStringLiteral("firebird4.0-server-core"), 14, QStringLiteral("a newer Firebird"), QStringLiteral("3.0")},
};

const Series& installedSeries() {
    for (const Series& s : knownSeries) {
        if (s.name == QLatin1String(FIREBIRD_SERIES)) {
            return s;
        }
    }
    throw std::runtime_error("no Firebird client of a known series is installed (libfbclient2; scripts/bootstrap "
                             "test), found: \"" FIREBIRD_SERIES "\"");
}

// Where Debian keeps a series' root: its configuration, messages and plug-ins.
QString rootOf(const QString& series) {
    return QStringLiteral(FIREBIRD_LIBDIR "/firebird/") + series;
}

// A series' own program: on Debian 13 /usr/bin and /usr/sbin hold a wrapper that chooses a series
// and points FIREBIRD at its root itself; on Debian 12 they hold Firebird 3's programs.
QString programOf(const QString& series, const QString& name, const QString& system) {
    const QString own = QStringLiteral("/usr/lib/firebird/%1/bin/%2").arg(series, name);
    return QFileInfo(own).isExecutable() ? own : system;
}

// The environment of a series' program run in the series' root, as the wrapper runs it.
QProcessEnvironment inRoot(const QString& series) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), rootOf(series));
    return environment;
}

// A program of Firebird's or the tool as a process of its own, under a UTF-8 locale: isql-fb
// drops the letters it cannot read in its locale, Qt 6.8 warns on standard error under any other,
// and a bare system has only C.
QProcessEnvironment inUtf8(QProcessEnvironment environment) {
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// A header page (type 1) of 1,024 bytes of the on-disk structure given.
QByteArray headerPage(int ods, bool firebird) {
    QByteArray page(4096, '\0');
    page[0] = 1;
    page[17] = 4;
    page[18] = char(ods);
    page[19] = firebird ? char(0x80) : '\0';
    return page;
}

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

// The series' isql-fb on a script; its standard output, or an exception with what it said.
QString isql(const QString& series, const QByteArray& script, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(inUtf8(environment));
    const QString program = programOf(series, QStringLiteral("isql-fb"), QStringLiteral("/usr/bin/isql-fb"));
    process.start(program, {QStringLiteral("-q")});
    process.write(script);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() + " failed (are firebird" + series.toStdString() +
                                 "-utils and firebird" + series.toStdString() +
                                 "-server-core installed? scripts/bootstrap test): " +
                                 process.readAllStandardError().toStdString() + process.errorString().toStdString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString createDatabase(const QString& path) {
    return QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n").arg(path);
}

// What isql-fb says of the database it is connected to, asked with showFacts: the engine's
// version without its build number ("LI-V3.0.11.33637" gives "3.0.11"), its own client's
// (with the build), and the database's settings.
struct IsqlFacts {
    QString engine;
    QString onDiskStructure;
    QString client;
    QString pageSize;
    QString dialect;
    QString characterSet;
    QString forcedWrites; // "on" or "off"
    QString created;      // "2026-12-18 09:52:28"
    QString owner;
};

const QString showFacts = QStringLiteral("SHOW DATABASE;\nSHOW SQL DIALECT;\nSHOW VERSION;\n");

IsqlFacts isqlFacts(const QString& shown) {
    const auto field = [&](const char* pattern) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(pattern)).match(shown);
        if (!match.hasMatch()) {
            throw std::runtime_error(std::string("isql-fb did not say ") + pattern + ": " + shown.toStdString());
        }
        return match.captured(1);
    };
    IsqlFacts f;
    f.engine = field(R"(Server version:\s*\n.*version "[A-Z]+-V(\d+\.\d+\.\d+)\.)");
    f.onDiskStructure = field(R"(on disk structure version (\d+\.\d+))");
    f.client = field(R"(ISQL Version: [A-Z]+-V(\d+\.\d+\.\d+\.\d+) )");
    f.pageSize = field(R"(PAGE_SIZE (\d+))");
    f.dialect = field(R"(database SQL dialect is: (\d+))");
    f.characterSet = field(R"(Default Character set: (\S+))");
    f.forcedWrites = field(R"(Forced Writes are (ON|OFF))").toLower();
    f.created =
        QLocale::c()
            .toDateTime(field(R"(Creation date: (\w+ \d+, \d+ \d+:\d+:\d+))"), QStringLiteral("MMM d, yyyy H:mm:ss"))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.owner = field(R"(Owner: (\S+))");
    return f;
}

// What test says after "opened as USER in N ms; " of a database of those facts.
QString factsText(const IsqlFacts& f, const QString& engine) {
    return QStringLiteral("%1 engine %2, client library %3, on-disk structure %4, page size %5, dialect %6, "
                          "character set %7, forced writes %8, created %9, owner %10")
        .arg(engine, f.engine, f.client, f.onDiskStructure, f.pageSize, f.dialect, f.characterSet, f.forcedWrites,
             f.created)
        .arg(f.owner);
}

// How long the open took, which nothing else can know, as "N".
QString timeless(QString text) {
    static const QRegularExpression took(QStringLiteral(" in \\d+ ms; "));
    return text.replace(took, QStringLiteral(" in N ms; "));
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

// The engine's folders (locks, temporary files) for this process, the databases isql-fb made
// (one by the older series beside the client's, where there is one), and a Firebird server with
// a security database of its own, listening on a free port.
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
        const Series& series = installedSeries();
        versions = isqlFacts(isql(series.name, (createDatabase(database) + showFacts).toUtf8(), inRoot(series.name)));
        if (!series.older.isEmpty()) {
            createOlder(dir, series.older);
        }

        startServer(dir);
    }

    // With locks of its own: two series' engines do not share their lock files.
    static void createOlder(const QDir& dir, const QString& older) {
        dir.mkpath(QStringLiteral("older/lock"));
        olderDatabase = dir.filePath(QStringLiteral("older/shop.fdb"));
        QProcessEnvironment environment = inRoot(older);
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("older/lock")));
        olderVersions = isqlFacts(isql(older, (createDatabase(olderDatabase) + showFacts).toUtf8(), environment));
    }

    // The server reads its configuration from its own root (FIREBIRD): its port, loopback only,
    // and a security database that holds SYSDBA with the test's password.
    static void startServer(const QDir& dir) {
        const Series& series = installedSeries();
        const QString root = dir.filePath(QStringLiteral("server"));
        const QString system = rootOf(series.name);
        serverPort = freePort();
        ScratchHome::writeFile(root + QStringLiteral("/firebird.conf"),
                               QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                              "SecurityDatabase = %2/%3\n")
                                   .arg(serverPort)
                                   .arg(root, series.securityDatabase)
                                   .toUtf8());
        for (const char* shared : {"firebird.msg", "intl"}) {
            QFile::link(system + u'/' + QLatin1String(shared), root + u'/' + QLatin1String(shared));
        }
        // Firebird 4 loads its plug-ins from the root it is given and refuses links to them.
        const QDir plugins(system + QStringLiteral("/plugins"));
        dir.mkpath(QStringLiteral("server/plugins"));
        for (const QString& plugin : plugins.entryList(QDir::Files)) {
            QFile::copy(plugins.filePath(plugin), root + QStringLiteral("/plugins/") + plugin);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBIRD"), root);
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
        environment.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
        remoteDatabase = root + QStringLiteral("/remote.gdb");
        remoteFacts = isqlFacts(isql(series.name,
                                     (createDatabase(root + u'/' + series.securityDatabase) +
                                      QStringLiteral("CREATE USER SYSDBA PASSWORD '%1';\nCOMMIT;\n").arg(password) +
                                      createDatabase(remoteDatabase) + showFacts)
                                         .toUtf8(),
                                     environment));

        server = std::make_unique<QProcess>();
        server->setProcessEnvironment(environment);
        server->setStandardOutputFile(root + QStringLiteral("/server.out"));
        server->setStandardErrorFile(root + QStringLiteral("/server.out"), QIODevice::Append);
        const QString program =
            programOf(series.name, QStringLiteral("firebird"), QStringLiteral("/usr/sbin/firebird"));
        server->start(program, {});
        if (!server->waitForStarted(30000)) {
            serverProblem = program.toStdString() + " does not start (is firebird" + series.name.toStdString() +
                            "-server installed? scripts/bootstrap test): " + server->errorString().toStdString();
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
    static inline IsqlFacts versions;
    static inline IsqlFacts remoteFacts;
    static inline QString olderDatabase;
    static inline IsqlFacts olderVersions;
    static inline std::unique_ptr<QProcess> server;
    static inline quint16 serverPort = 0;
    static inline QString remoteDatabase;
    static inline std::string serverProblem;

    ScratchHome home;
    QByteArray config;
};

TEST_F(ConnectionCheckTest, OpensADatabaseMadeByIsqlAndReportsWhatIsqlReports) {
    const Series& series = installedSeries();
    ASSERT_EQ(versions.onDiskStructure, series.onDiskStructure);
    writeConfig(section(QStringLiteral("Shop"), QStringLiteral("INTRBASE"), database, QStringLiteral("sysdba")));

    const Outcome plain = run({QStringLiteral("test"), QStringLiteral("SHOP")});
    EXPECT_EQ(plain.code, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.err, QString());
    EXPECT_EQ(timeless(plain.out), QStringLiteral("Shop: %1 opened as SYSDBA in N ms; %2\n")
                                       .arg(database, factsText(versions, QStringLiteral("embedded"))));

    const Outcome json = run({QStringLiteral("test"), QStringLiteral("--json"), QStringLiteral("Shop")});
    EXPECT_EQ(json.code, 0) << json.err.toStdString();
    QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_TRUE(object.value(QStringLiteral("openMs")).isDouble()) << json.out.toStdString();
    // How long the open took, in whole milliseconds.
    const double openMs = object.take(QStringLiteral("openMs")).toDouble();
    EXPECT_GT(openMs, 0.0); // an attachment takes milliseconds
    EXPECT_EQ(openMs, std::floor(openMs));
    EXPECT_EQ(object, (QJsonObject{{QStringLiteral("name"), QStringLiteral("Shop")},
                                   {QStringLiteral("database"), database},
                                   {QStringLiteral("user"), QStringLiteral("SYSDBA")},
                                   {QStringLiteral("engine"), QStringLiteral("embedded")},
                                   {QStringLiteral("engineVersion"), versions.engine},
                                   {QStringLiteral("clientVersion"), versions.client},
                                   {QStringLiteral("onDiskStructure"), series.onDiskStructure},
                                   {QStringLiteral("pageSize"), versions.pageSize.toInt()},
                                   {QStringLiteral("dialect"), versions.dialect.toInt()},
                                   {QStringLiteral("characterSet"), versions.characterSet},
                                   {QStringLiteral("forcedWrites"), versions.forcedWrites == QLatin1String("on")},
                                   {QStringLiteral("created"), QString(versions.created).replace(u' ', u'T')},
                                   {QStringLiteral("owner"), versions.owner}}));
    EXPECT_EQ(ScratchHome::readFile(home.engineConfigPath()), config);
}

// --all: a line for each alias, a failure's on stderr where it stands, and 1 if any failed;
// with --json, one array. A failure's object has the engine's SQL code, when it has one.
TEST_F(ConnectionCheckTest, AllTestsEveryAliasAndFailsIfAnyFails) {
    const QString missing = home.path(QStringLiteral("missing.gdb"));
    // A name that holds "%3" is shown as it is.
    writeConfig(section(QStringLiteral("Shop %3"), QStringLiteral("INTRBASE"), database, QStringLiteral("sysdba")) +
                section(QStringLiteral("Gone"), QStringLiteral("INTRBASE"), missing, QStringLiteral("sysdba")) +
                section(QStringLiteral("Tables"), QStringLiteral("STANDARD"), home.root(), QString()));
    const QString gone = QStringLiteral("I/O error during \"open\" operation for file \"%1\" - Error while trying to "
                                        "open file - No such file or directory")
                             .arg(missing);
    const QString tables = QStringLiteral("a STANDARD alias names no database server; test opens INTRBASE aliases");

    const Outcome plain = run({QStringLiteral("test"), QStringLiteral("--all")});
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(timeless(plain.out), QStringLiteral("Shop %3: %1 opened as SYSDBA in N ms; %2\n")
                                       .arg(database, factsText(versions, QStringLiteral("embedded"))));
    EXPECT_EQ(plain.err,
              QStringLiteral("brenmoor-aliases: Gone: %1\nbrenmoor-aliases: Tables: %2\n").arg(gone, tables));

    const Outcome json = run({QStringLiteral("test"), QStringLiteral("--all"), QStringLiteral("--json")});
    EXPECT_EQ(json.code, 1);
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(array.size(), 3) << json.out.toStdString();
    EXPECT_EQ(array.at(0).toObject().value(QStringLiteral("engineVersion")).toString(), versions.engine);
    EXPECT_EQ(array.at(1).toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Gone")},
                           {QStringLiteral("database"), missing},
                           {QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("message"), gone}, {QStringLiteral("sqlCode"), -902}}}}));
    EXPECT_EQ(array.at(2).toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Tables")},
                           {QStringLiteral("database"), home.root()},
                           {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), tables},
                                                                 {QStringLiteral("sqlCode"), QJsonValue()}}}}));

    // Every alias of an empty configuration opened.
    writeConfig({});
    const Outcome none = run({QStringLiteral("test"), QStringLiteral("--all")});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out + none.err, QString());
    EXPECT_EQ(ScratchHome::readFile(home.engineConfigPath()), config);
}

// add --test creates the alias only once its database opens, and refuses a taken name before
// it tries.
TEST_F(ConnectionCheckTest, AddWithTestCreatesOnlyWhatOpens) {
    writeConfig(section(QStringLiteral("Shop"), QStringLiteral("INTRBASE"), database, QStringLiteral("sysdba")));
    const QString missing = home.path(QStringLiteral("missing.gdb"));

    const Outcome refused = run({QStringLiteral("add"), QStringLiteral("--test"), QStringLiteral("Gone"), missing});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err, QStringLiteral("brenmoor-aliases: Gone: I/O error during \"open\" operation for file "
                                          "\"%1\" - Error while trying to open file - No such file or directory\n")
                               .arg(missing));
    const Outcome taken = run({QStringLiteral("add"), QStringLiteral("--test"), QStringLiteral("shop"), missing});
    EXPECT_EQ(taken.code, 1);
    EXPECT_EQ(taken.out + taken.err, QStringLiteral("brenmoor-aliases: The alias name already exists.\n"));
    EXPECT_EQ(ScratchHome::readFile(home.engineConfigPath()), config);

    const Outcome added = run({QStringLiteral("add"), QStringLiteral("--test"), QStringLiteral("Again"), database});
    EXPECT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_EQ(timeless(added.out), QStringLiteral("Again: %1 opened as SYSDBA in N ms; %2\n")
                                       .arg(database, factsText(versions, QStringLiteral("embedded"))));
    EXPECT_EQ(run({QStringLiteral("show"), QStringLiteral("again")}).out,
              QStringLiteral("TYPE=INTRBASE\nSERVER NAME=%1\nUSER NAME=sysdba\nSQLPASSTHRU MODE=SHARED "
                             "NOAUTOCOMMIT\nSQLQRYMODE=SERVER\n")
                  .arg(database));
}

// Qt hands the client the name in UTF-8 whatever the locale, and a bare system has only C: the
// path beyond ASCII opens there too.
TEST_F(ConnectionCheckTest, APathBeyondAsciiOpensUnderTheCLocale) {
    // A copy: the engine of this process keeps the first file open, and another process's
    // engine would find it taken.
    const QString copy = home.path(QStringLiteral("läden Δ/shop.gdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(QFile::copy(database, copy));
    writeConfig(section(QStringLiteral("Shop"), QStringLiteral("INTRBASE"), copy, QStringLiteral("sysdba")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANG"));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(BRENMOOR_ALIASES_TOOL), {QStringLiteral("test"), QStringLiteral("Shop")});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()), QString());
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(timeless(QString::fromUtf8(tool.readAllStandardOutput())),
              QStringLiteral("Shop: %1 opened as SYSDBA in N ms; %2\n")
                  .arg(copy, factsText(versions, QStringLiteral("embedded"))));
}

TEST_F(ConnectionCheckTest, EachFailureExitsWithOneAndTheReasonUnderTheAliasName) {
    const Series& series = installedSeries();
    const QDir dir(home.root());
    const QString text = dir.filePath(QStringLiteral("notes.gdb"));
    const QString page = dir.filePath(QStringLiteral("page.gdb"));
    const QString empty = dir.filePath(QStringLiteral("empty.gdb"));
    const QString old = dir.filePath(QStringLiteral("old.gdb"));
    const QString newer = dir.filePath(QStringLiteral("newer.fdb"));
    const QString missing = dir.filePath(QStringLiteral("missing.gdb"));
    ScratchHome::writeFile(text, "Not a database.\n");
    ScratchHome::writeFile(page, QByteArray("Not a database either, but longer than a page.\n").repeated(200));
    ScratchHome::writeFile(empty, QByteArray());
    // The first page of a database made by InterBase 6: its on-disk structure is 10, without the
    // flag that Firebird sets in its own; and of one made by a Firebird after the client's.
    ScratchHome::writeFile(old, headerPage(10, false));
    ScratchHome::writeFile(newer, headerPage(series.newerOds, true));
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
         QStringLiteral("unsupported on-disk structure for file %1; found 10.0, support %2 (the file was made by "
                        "InterBase or Firebird 1 to 2.5, of an older on-disk structure than this engine's: back it up "
                        "with that engine's gbak and restore it with this engine's gbak)")
             .arg(old, series.supported)},
        {QStringLiteral("Newer"), section(QStringLiteral("Newer"), intrbase, newer, user),
         QStringLiteral("unsupported on-disk structure for file %1; found %2.0, support %3 (the file was made by %4, "
                        "of a newer on-disk structure than this engine's: only a newer engine opens it)")
             .arg(newer)
             .arg(series.newerOds)
             .arg(series.supported, series.newerMaker)},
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
    // Made by add, the name on the server is stored as given, not taken against the current folder.
    writeConfig({});
    const Outcome added = run({QStringLiteral("add"), QStringLiteral("Remote"), remoteName()});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_NE(ScratchHome::readFile(home.engineConfigPath()).indexOf("\nSERVER NAME=" + remoteName().toUtf8() + '\n'),
              -1);

    home.setEnv("ISC_PASSWORD", "wrong");
    const Outcome refused = run({QStringLiteral("test"), QStringLiteral("Remote")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err, QStringLiteral("brenmoor-aliases: Remote: Your user name and password are not defined. Ask "
                                          "your database administrator to set up a Firebird login.\n"));

    // No password and no terminal: the refusal says where a password comes from.
    QProcessEnvironment environment = inUtf8(QProcessEnvironment::systemEnvironment());
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(BRENMOOR_ALIASES_TOOL), {QStringLiteral("test"), QStringLiteral("Remote")});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()),
              QStringLiteral("brenmoor-aliases: Remote: Your user name and password are not defined. Ask your database "
                             "administrator to set up a Firebird login. (no password was given: set ISC_PASSWORD, or "
                             "run test on a terminal to be asked for it)\n"));

    home.setEnv("ISC_PASSWORD", password.toUtf8());
    const Outcome accepted = run({QStringLiteral("test"), QStringLiteral("Remote")});
    EXPECT_EQ(accepted.code, 0) << accepted.err.toStdString();
    EXPECT_EQ(accepted.err, QString());
    EXPECT_EQ(timeless(accepted.out), QStringLiteral("Remote: %1 opened as SYSDBA in N ms; %2\n")
                                          .arg(remoteName(), factsText(remoteFacts, QStringLiteral("server"))));
}

// Debian 13's Firebird 4 beside Firebird 3: its files are refused, with how to move them with
// the tools of both.
TEST_F(ConnectionCheckTest, AFileOfTheSeriesBesideTheClientsIsRefusedWithHowToMoveIt) {
    const Series& series = installedSeries();
    if (series.older.isEmpty()) {
        GTEST_SKIP() << "no older series is installed beside Firebird " << series.name.toStdString();
    }
    ASSERT_EQ(olderVersions.onDiskStructure, QStringLiteral("12.0"));
    writeConfig(section(QStringLiteral("Old"), QStringLiteral("INTRBASE"), olderDatabase, QStringLiteral("sysdba")));

    const Outcome r = run({QStringLiteral("test"), QStringLiteral("Old")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("brenmoor-aliases: Old: unsupported on-disk structure for file %1; found 12.0, "
                                    "support %2 (the file was made by Firebird 3, of an older on-disk structure than "
                                    "this engine's: back it up with gbak --fb-ver 3.0 and restore it with this "
                                    "engine's gbak)\n")
                         .arg(olderDatabase, series.supported));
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
    std::vector<QByteArray> variables;
    for (const QString& variable : inUtf8(QProcessEnvironment::systemEnvironment()).toStringList()) {
        variables.push_back(variable.toLocal8Bit());
    }
    std::vector<char*> envp;
    for (QByteArray& s : variables) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    TerminalSession session;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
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
    // Made by add, the name on the server is stored as given, not taken against the current folder.
    writeConfig({});
    const Outcome added = run({QStringLiteral("add"), QStringLiteral("Remote"), remoteName()});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_NE(ScratchHome::readFile(home.engineConfigPath()).indexOf("\nSERVER NAME=" + remoteName().toUtf8() + '\n'),
              -1);
    const QByteArray prompt = QStringLiteral("Password for sysdba at %1: ").arg(remoteName()).toUtf8();

    const TerminalSession session =
        onTerminal({QStringLiteral("test"), QStringLiteral("Remote")}, prompt, password.toUtf8() + '\n');
    EXPECT_EQ(session.code, 0);
    // The terminal turns each line break into CR LF; the password would stand after the
    // prompt if it were echoed.
    EXPECT_EQ(timeless(QString::fromUtf8(session.screen)),
              QString::fromUtf8(prompt) + QStringLiteral("\r\nRemote: %1 opened as SYSDBA in N ms; %2\r\n")
                                              .arg(remoteName(), factsText(remoteFacts, QStringLiteral("server"))));

    // End of input at the prompt (Ctrl-D) cancels: nothing is tried.
    const TerminalSession cancelled = onTerminal({QStringLiteral("test"), QStringLiteral("Remote")}, prompt, "\x04");
    EXPECT_EQ(cancelled.code, 1);
    EXPECT_EQ(cancelled.screen, prompt + "\r\nbrenmoor-aliases: Remote: cancelled at the password prompt\r\n");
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
    process.setProcessEnvironment(inUtf8(environment));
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

    // No embedded engine: a client whose root (FIREBIRD) has none and that is configured with
    // the network providers alone, as one without the engine's package is, and nothing listening
    // where it looks for a server. With the engine in its root but left out of its providers the
    // same failure names no package.
    const QString series = installedSeries().name;
    const auto clientRoot = [&](const QString& copy, bool withEngine) {
        const QString root = copy + QStringLiteral("/root");
        ScratchHome::writeFile(
            root + QStringLiteral("/firebird.conf"),
            QStringLiteral("Providers = Remote, Loopback\nRemoteServicePort = %1\n").arg(freePort()).toUtf8());
        QFile::link(rootOf(series) + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"));
        if (withEngine) {
            const QDir plugins(rootOf(series) + QStringLiteral("/plugins"));
            const QStringList engines = plugins.entryList({QStringLiteral("libEngine*.so")}, QDir::Files);
            EXPECT_EQ(engines.size(), 1) << "no embedded engine in " << plugins.path().toStdString();
            QDir(root).mkpath(QStringLiteral("plugins"));
            for (const QString& engine : engines) {
                QFile::copy(plugins.filePath(engine), root + QStringLiteral("/plugins/") + engine);
            }
        }
        QProcessEnvironment clientOnly = environment;
        clientOnly.insert(QStringLiteral("FIREBIRD"), root);
        return clientOnly;
    };
    const QString unreachable =
        QStringLiteral("brenmoor-aliases: Shop: Unable to complete network request to host \"localhost\". - Failed "
                       "to establish a connection.");
    const QString engineless = home.path(QStringLiteral("engineless"));
    const Outcome noEngine = runCopy(engineless, systemPlugins, clientRoot(engineless, false), arguments);
    EXPECT_EQ(noEngine.code, 1);
    EXPECT_EQ(noEngine.err, unreachable + QStringLiteral(" (no embedded engine opened the local file: it is in the "
                                                         "Debian package %1)\n")
                                              .arg(installedSeries().enginePackage));

    const QString unused = home.path(QStringLiteral("unused"));
    const Outcome engineUnused = runCopy(unused, systemPlugins, clientRoot(unused, true), arguments);
    EXPECT_EQ(engineUnused.code, 1);
    EXPECT_EQ(engineUnused.err, unreachable + u'\n');

    for (const Outcome& r : {noDriver, noClient, noEngine, engineUnused}) {
        EXPECT_EQ(r.out, QString());
    }
}

// The messages for what the packages installed give, without an engine: the client's series and
// the packages of Firebird's series that are installed.
TEST(ConnectionCheckMessages, NameWhoMadeAFileAndOnlyThePackagesThatAreMissing) {
    using brenmoor::aliases::connectioncheck::detail::Attempt;
    using brenmoor::aliases::connectioncheck::detail::engineMessage;
    using brenmoor::aliases::connectioncheck::detail::Installation;
    const auto installed = [](const QString& client, const QStringList& packages) {
        return Installation{
            client,
            [packages](const QString& s) { return packages.contains(QStringLiteral("firebird%1-server-core").arg(s)); },
            [packages](const QString& s) { return packages.contains(QStringLiteral("firebird%1-utils").arg(s)); }};
    };
    const QStringList both = {QStringLiteral("firebird3.0-utils"), QStringLiteral("firebird3.0-server-core"),
                              QStringLiteral("firebird4.0-utils"), QStringLiteral("firebird4.0-server-core")};
    const QStringList fb4 = {QStringLiteral("firebird4.0-utils"), QStringLiteral("firebird4.0-server-core")};
    const QString refused =
        QStringLiteral("unsupported on-disk structure for file /srv/shop 2.gdb; found %1, support %2");
    const QString older =
        QStringLiteral(" (the file was made by %1, of an older on-disk structure than this engine's: ");
    const QString byThatEngine =
        QStringLiteral("back it up with that engine's gbak and restore it with this engine's gbak)");
    const QString byFirebird3 =
        QStringLiteral("back it up with gbak --fb-ver 3.0 and restore it with this engine's gbak");
    const QString newer = QStringLiteral(
        " (the file was made by %1, of a newer on-disk structure than this engine's: only a newer engine opens it)");
    const QString unreachable =
        QStringLiteral("Unable to complete network request to host \"localhost\". - Failed to establish a connection.");
    const Attempt local{QStringLiteral("/srv/shop 2.gdb"), false, true};
    const Attempt server{QStringLiteral("db/3050:/srv/shop 2.gdb"), true, true};
    // A local name with a colon, which the client reads as a server's; no password given.
    const Attempt colon{QStringLiteral("/srv/db/3050:/srv/shop 2.gdb"), false, true};
    const Attempt noPassword{QStringLiteral("db:/srv/shop 2.gdb"), true, false};
    const QString login = QStringLiteral(
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.");
    const QString lockDenied = QStringLiteral("operating system directive access failed - Permission denied - "
                                              "/tmp/firebird/");
    struct Case {
        QString message;
        QString code;
        Attempt attempt;
        Installation installation;
        QString expected;
    };
    const QList<Case> cases = {
        // Makers by the major on-disk structure, older or newer than the engine's.
        {refused.arg(u"9.0", u"12.2"), QStringLiteral("-820"), local, installed(QStringLiteral("3.0"), both),
         refused.arg(u"9.0", u"12.2") + older.arg(u"InterBase 5 or older") + byThatEngine},
        {refused.arg(u"10.1", u"12.2"), QStringLiteral("-820"), local, installed(QStringLiteral("3.0"), both),
         refused.arg(u"10.1", u"12.2") + older.arg(u"InterBase or Firebird 1 to 2.5") + byThatEngine},
        {refused.arg(u"11.2", u"13.0"), QStringLiteral("-820"), local, installed(QStringLiteral("4.0"), both),
         refused.arg(u"11.2", u"13.0") + older.arg(u"InterBase or Firebird 1 to 2.5") + byThatEngine},
        {refused.arg(u"13.0", u"12.2"), QStringLiteral("-820"), local, installed(QStringLiteral("3.0"), both),
         refused.arg(u"13.0", u"12.2") + newer.arg(u"Firebird 4 or 5")},
        {refused.arg(u"13.1", u"13.0"), QStringLiteral("-820"), local, installed(QStringLiteral("4.0"), both),
         refused.arg(u"13.1", u"13.0") + newer.arg(u"Firebird 4 or 5")},
        {refused.arg(u"14.0", u"13.0"), QStringLiteral("-820"), server, installed(QStringLiteral("4.0"), both),
         refused.arg(u"14.0", u"13.0") + newer.arg(u"a newer Firebird")},
        // Firebird 3's files beside Firebird 4: its gbak, and the packages of it that are missing.
        {refused.arg(u"12.0", u"13.0"), QStringLiteral("-820"), local, installed(QStringLiteral("4.0"), both),
         refused.arg(u"12.0", u"13.0") + older.arg(u"Firebird 3") + byFirebird3 + u')'},
        {refused.arg(u"12.0", u"13.0"), QStringLiteral("-820"), local, installed(QStringLiteral("4.0"), fb4),
         refused.arg(u"12.0", u"13.0") + older.arg(u"Firebird 3") + byFirebird3 +
             QStringLiteral("; Firebird 3's gbak is in the Debian package firebird3.0-utils, its engine in "
                            "firebird3.0-server-core)")},
        {refused.arg(u"12.0", u"13.0"), QStringLiteral("-820"), local,
         installed(QStringLiteral("4.0"), fb4 + QStringList{QStringLiteral("firebird3.0-server-core")}),
         refused.arg(u"12.0", u"13.0") + older.arg(u"Firebird 3") + byFirebird3 +
             QStringLiteral("; Firebird 3's gbak is in the Debian package firebird3.0-utils)")},
        {refused.arg(u"12.0", u"13.0"), QStringLiteral("-820"), local,
         installed(QStringLiteral("4.0"), fb4 + QStringList{QStringLiteral("firebird3.0-utils")}),
         refused.arg(u"12.0", u"13.0") + older.arg(u"Firebird 3") + byFirebird3 +
             QStringLiteral("; Firebird 3's engine, which its gbak opens the file with, is in the Debian package "
                            "firebird3.0-server-core)")},
        // The embedded engine of the client's series, named only where it is missing and only for a local file.
        {unreachable, QStringLiteral("-902"), local, installed(QStringLiteral("3.0"), {}),
         unreachable + QStringLiteral(" (no embedded engine opened the local file: it is in the Debian package "
                                      "firebird3.0-server-core)")},
        {unreachable, QStringLiteral("-902"), local,
         installed(QStringLiteral("4.0"), {QStringLiteral("firebird3.0-server-core")}),
         unreachable + QStringLiteral(" (no embedded engine opened the local file: it is in the Debian package "
                                      "firebird4.0-server-core)")},
        {unreachable, QStringLiteral("-902"), local, installed(QStringLiteral("4.0"), fb4), unreachable},
        {unreachable, QStringLiteral("-902"), server, installed(QStringLiteral("4.0"), {}), unreachable},
        {unreachable, QStringLiteral("-902"), local, installed(QString(), {}), unreachable},
        {unreachable, QStringLiteral("-902"), colon, installed(QStringLiteral("3.0"), {}), unreachable},
        // The password that was not given, and only then.
        {login, QStringLiteral("-902"), noPassword, installed(QStringLiteral("3.0"), both),
         login + QStringLiteral(" (no password was given: set ISC_PASSWORD, or run test on a terminal to be asked "
                                "for it)")},
        {login, QStringLiteral("-902"), server, installed(QStringLiteral("3.0"), both), login},
        // Another user's lock folder, and only a refusal of it.
        {lockDenied, QStringLiteral("-902"), local, installed(QStringLiteral("3.0"), both),
         lockDenied + QStringLiteral(" (the engine's lock folder is another user's: set FIREBIRD_LOCK to a folder of "
                                     "your own, as FIREBIRD_LOCK=$XDG_RUNTIME_DIR/firebird)")},
        {QString(lockDenied).replace(QStringLiteral("Permission denied"), QStringLiteral("No space left on device")),
         QStringLiteral("-902"), local, installed(QStringLiteral("3.0"), both),
         QString(lockDenied).replace(QStringLiteral("Permission denied"), QStringLiteral("No space left on device"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engineMessage(c.message, c.code, c.attempt, c.installation), c.expected);
    }
}

} // namespace

// Qt SQL's connections, which the commands run in this process open, need an application.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    // As the tool's main() does: the client reads a database's name in the locale's character
    // set, and a bare system has only C.
    if (qstrcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setlocale(LC_CTYPE, "C.UTF-8");
    }
    return RUN_ALL_TESTS();
}
