// The default session as the engine sees it: the parameter string, code pages, the
// configuration mode, failure messages, and saves racing with other processes.

#include "core/FileFaults.h"
#include "engine/Engine.h"
#include "platform/TSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "ScratchHome.h"

#include <cerrno>
#include <cstring>

using brenmoor::core::FileFaults;
using brenmoor::core::FileOp;

namespace {

// The whole message expected when a name is taken. The tests compare it for equality, so a clash
// must add no further text to it.
const QString NameTaken = QStringLiteral("Name not unique in this context.");

// An empty user still gives an entry, the bare "USER NAME=", and one row of WhatTheEngineReceives
// expects that entry to be missing from the parameter string.
QStringList windowList(const QString& path, const QString& user = QStringLiteral("sysdba")) {
    return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user,
            QStringLiteral("SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT"), QStringLiteral("SQLQRYMODE=SERVER")};
}

// Turns the outcome of a call into a string to compare. If nothing is thrown it gives a marker
// text, so a missing failure shows up as a mismatch; an exception of another type passes through
// to the test framework.
QString messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EDBEngineError>");
}

// Each test gets its own folder, deleted with the fixture, so the sessions of one test can share a
// configuration file while different tests stay apart.
class SessionTest : public ::testing::Test {
protected:
    // The hook is static and would outlive the fixture. Clearing it here also covers a test that a
    // failed ASSERT ended early, so its errors do not reach the next test.
    void TearDown() override { FileFaults::clear(); }
    QString config() const { return m_dir.filePath(QStringLiteral("engine.cfg")); }
    QTemporaryDir m_dir;
};

// A row of the table, filled by position, so the rows depend on the order of these fields. An
// empty refusal marks an add that must succeed; with a refusal the three expected byte strings are
// left empty and are not compared.
struct ParamCase {
    const char* label;
    QStringList list;
    QString name;
    QString driverType;
    int ansi;
    int oem;
    // Expected bytes at the engine, or the start of the refusal's text.
    QByteArray params;
    QByteArray engineName;
    QByteArray driver;
    QString refusal;
};

// The slash counts as one of the characters: 300 gives the slash and 299 copies of c. chars must
// be at least 1.
QString longPath(int chars, QChar c) {
    return QStringLiteral("/") + QString(chars - 1, c);
}

// Sends each row through a session and reads what its engine received. The length limit counts
// characters, not bytes: a slash and 254 é take 1 + 2 * 254 = 509 bytes in UTF-8 and pass as 255
// characters, while 300 are refused. A quote or a semicolon alone passes, but the pair "; would
// end the value and open another parameter, so it is refused.
TEST_F(SessionTest, WhatTheEngineReceives) {
    // é is the byte E9 in code page 1252 and 82 in 850, so the row with this path shows which page
    // the bytes at the engine are in.
    const QString cafe = QStringLiteral("/data/caf\u00e9.gdb");
    const QList<ParamCase> cases = {
        {"window defaults",
         windowList(QStringLiteral("/data/shop.gdb")),
         QStringLiteral("SHOP"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         R"(SERVER NAME:"/data/shop.gdb";USER NAME:"sysdba";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         "SHOP",
         "INTRBASE",
         {}},
        {"empty user name gives no parameter",
         windowList(QStringLiteral("/d.gdb"), QString()),
         QStringLiteral(" padded "),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         R"(SERVER NAME:"/d.gdb";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         " padded ",
         "INTRBASE",
         {}},
        {"lone quote and semicolon pass unchanged",
         windowList(QStringLiteral("/data/a\"b;c.gdb\""), QStringLiteral(";\"x;")),
         QStringLiteral("Q"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         R"(SERVER NAME:"/data/a"b;c.gdb"";USER NAME:";"x;";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         "Q",
         "INTRBASE",
         {}},
        {"ANSI 1252 to OEM 850",
         windowList(cafe, QStringLiteral("Ren\u00e9e")),
         QStringLiteral("Caf\u00e9"),
         QStringLiteral("INTRBASE"),
         1252,
         850,
         "SERVER NAME:\"/data/caf\x82.gdb\";USER NAME:\"Ren\x82"
         "e\";SQLPASSTHRU MODE:\"SHARED NOAUTOCOMMIT\";SQLQRYMODE:\"SERVER\"",
         "Caf\x82",
         "INTRBASE",
         {}},
        {"255 two-byte characters are 255 characters",
         {QStringLiteral("SERVER NAME=") + longPath(255, QChar(0x00e9))},
         QStringLiteral("LONG"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         "SERVER NAME:\"" + longPath(255, QChar(0x00e9)).toUtf8() + "\"",
         "LONG",
         "INTRBASE",
         {}},
        {"DEFAULT DRIVER wins over the driver type",
         {QStringLiteral("SERVER NAME=/x"), QStringLiteral("default driver=MSACCESS")},
         QStringLiteral("DD"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         R"(SERVER NAME:"/x";default driver:"MSACCESS")",
         "DD",
         "MSACCESS",
         {}},
        {"STANDARD becomes PARADOX",
         {QStringLiteral("PATH=/tables")},
         QStringLiteral("TABLES"),
         QStringLiteral("Standard"),
         65001,
         65001,
         R"(PATH:"/tables")",
         "TABLES",
         "PARADOX",
         {}},
        {"300-character path",
         windowList(longPath(300, QLatin1Char('p'))),
         QStringLiteral("TOOLONG"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         {},
         {},
         {},
         QStringLiteral("The value of SERVER NAME is 300 characters long")},
        {"a value holding \"; would forge a parameter",
         windowList(QStringLiteral("/data/x\";USER NAME:\"admin")),
         QStringLiteral("FORGED"),
         QStringLiteral("INTRBASE"),
         65001,
         65001,
         {},
         {},
         {},
         QStringLiteral("The value of SERVER NAME contains the sequence \";")},
        {"character the ANSI page cannot hold",
         windowList(QStringLiteral("/data/\u0416.gdb")),
         QStringLiteral("CYR"),
         QStringLiteral("INTRBASE"),
         1252,
         850,
         {},
         {},
         {},
         QStringLiteral("The parameter list cannot be passed to the database engine. The character \"\u0416\"")},
        {"character the OEM page cannot hold",
         windowList(QStringLiteral("/data/x.gdb")),
         QStringLiteral("Price\u20ac"),
         QStringLiteral("INTRBASE"),
         1252,
         850,
         {},
         {},
         {},
         QStringLiteral("The alias name cannot be passed to the database engine. The character \"\u20ac\"")},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.label);
        // No alias may be on file when the row's session starts. The file may well be absent, so
        // the result of the removal is not looked at.
        QFile::remove(config());
        TSession session(config(), c.ansi, c.oem);
        // Taken by reference before the add, so the checks below see the engine as the add left
        // it.
        auto& engine = session.Engine();
        if (c.refusal.isEmpty()) {
            // A throw ends the whole test here, because the checks that follow need an add that
            // went through.
            ASSERT_NO_THROW(session.AddAlias(c.name, c.driverType, c.list));
            EXPECT_EQ(engine.lastAddCall().params, c.params);
            EXPECT_EQ(engine.lastAddCall().name, c.engineName);
            // The driver may differ from the one passed: "Standard" arrives as PARADOX, and a
            // "default driver" entry of MSACCESS replaces INTRBASE even though its key is in lower
            // case.
            EXPECT_EQ(engine.lastAddCall().driverType, c.driver);
            EXPECT_TRUE(engine.lastAddCall().persist);
            // The engine must be in mode 2 during the add, although ConfigMode() gives 7 outside
            // it.
            EXPECT_EQ(engine.lastAddCall().mode, 2);
            // first() needs a list that is not empty, so a wrong size stops the test.
            ASSERT_EQ(engine.unsaved().size(), 1);
            // The engine keeps the name as text again: the bytes of "Caf" and 82 must have been
            // decoded with page 850 to the name the row started from.
            EXPECT_EQ(engine.unsaved().first().name, c.name);
        } else {
            const QString message = messageOf([&] { session.AddAlias(c.name, c.driverType, c.list); });
            // The rows hold just the start of each refusal, so the rest of the message is free to
            // change.
            EXPECT_TRUE(message.startsWith(c.refusal)) << message.toStdString();
            // A refusal must leave no trace: nothing waiting to be saved, nothing in the session's
            // list, and the mode unchanged.
            EXPECT_TRUE(engine.unsaved().isEmpty());
            EXPECT_TRUE(engine.sessionAliases().isEmpty());
            EXPECT_EQ(session.ConfigMode(), 7);
        }
    }
}

// Takes one session through a good add, a failed add, a failed save and a good save. The steps
// build on each other, since SHOP stays unsaved until the last one.
TEST_F(SessionTest, ConfigurationModeIsRestoredWhateverHappens) {
    TSession session(config(), 65001, 65001);
    session.AddAlias(QStringLiteral("SHOP"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/a.gdb")));
    EXPECT_EQ(session.ConfigMode(), 7);

    // A failed add (the name is taken, in another letter case).
    EXPECT_EQ(messageOf([&] {
                  // The clash is with an alias held in memory, as SHOP has not been saved yet.
                  session.AddAlias(QStringLiteral("shop"), QStringLiteral("INTRBASE"),
                                   windowList(QStringLiteral("/b.gdb")));
              }),
              NameTaken);
    EXPECT_EQ(session.Engine().lastAddCall().mode, 2);
    EXPECT_EQ(session.ConfigMode(), 7);

    // A failed save.
    FileFaults::setHook([](FileOp op, const QString&) { return op == FileOp::Write ? ENOSPC : 0; });
    // strerror gives text in the encoding of the locale, hence fromLocal8Bit. The system's reason
    // may stand anywhere in the message.
    EXPECT_NE(messageOf([&] { session.SaveConfigFile(); }).indexOf(QString::fromLocal8Bit(std::strerror(ENOSPC))), -1);
    EXPECT_EQ(session.ConfigMode(), 7);
    // With the hook still set, the save further down would fail too.
    FileFaults::clear();

    // A mode other than 7 is left alone around the add, and put back after the save.
    session.SetConfigMode(3);
    session.AddAlias(QStringLiteral("OTHER"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/c.gdb")));
    EXPECT_EQ(session.Engine().lastAddCall().mode, 3);
    session.SaveConfigFile();
    EXPECT_EQ(session.ConfigMode(), 3);
    // SHOP, which the failed save must not have dropped, and OTHER; the refused "shop" does not
    // count.
    EXPECT_EQ(session.Engine().config().aliases().size(), 2);
}

// Texts are joined by CR LF, and one that repeats an earlier one in another letter case is
// dropped, the first spelling being kept. With no text, or just an empty one, the message is made
// from the code in hexadecimal: 0x2C06 gives "$2c06".
TEST(EDBEngineErrorTest, MessageComposition) {
    struct Case {
        QStringList texts;
        QString message;
    };
    const QList<Case> cases = {
        {{NameTaken}, NameTaken},
        {{QStringLiteral("Cannot write."), QStringLiteral("CANNOT WRITE."), QStringLiteral("/x: Permission denied")},
         QStringLiteral("Cannot write.\r\n/x: Permission denied")},
        {{NameTaken, QStringLiteral("Alias: SHOP")}, NameTaken + QStringLiteral("\r\nAlias: SHOP")},
        {{}, QStringLiteral("BDE error $2c06")},
        {{QString()}, QStringLiteral("BDE error $2c06")},
    };
    for (const Case& c : cases) {
        const EDBEngineError e = EDBEngineError::FromTexts(0x2C06, c.texts);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorCode(), 0x2C06u);
        EXPECT_STREQ(e.what(), c.message.toUtf8().constData());
    }
}

TEST_F(SessionTest, DamagedConfigurationStopsTheStartAndIsLeftAlone) {
    const QByteArray damaged = "# Brenmoor engine configuration, format 1\n[SHOP]\nTYPE=\"INTRBASE\n";
    ScratchHome::writeFile(config(), damaged);
    // Building the session must not fail yet: it stands outside messageOf, and the error is
    // expected from the add, which starts the engine.
    TSession session(config(), 65001, 65001);
    const QString message = messageOf([&] {
        session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("The database engine could not be started (error $2d01).\r\n")))
        << message.toStdString();
    EXPECT_NE(message.indexOf(config() + QStringLiteral(", line 3")), -1) << message.toStdString();
    // A failed start leaves the session closed, and a save must then fail as well instead of
    // replacing the damaged file.
    EXPECT_FALSE(session.Active());
    EXPECT_THROW(session.SaveConfigFile(), EDBEngineError);
    EXPECT_EQ(ScratchHome::readFile(config()), damaged);
}

// The engine starts while there is no file, so the foreign content can be noticed only if the save
// reads the file again before writing.
TEST_F(SessionTest, FileDamagedAfterStartIsNeverOverwritten) {
    TSession session(config(), 65001, 65001);
    session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    const QByteArray foreign = "not an engine configuration\n";
    ScratchHome::writeFile(config(), foreign);
    const QString message = messageOf([&] { session.SaveConfigFile(); });
    EXPECT_NE(message.indexOf(config() + QStringLiteral(", line 1")), -1) << message.toStdString();
    EXPECT_EQ(ScratchHome::readFile(config()), foreign);
    EXPECT_EQ(session.ConfigMode(), 7);
}

// Both adds succeed, because each session has its own engine and the first alias is not on file
// yet; the clash appears at the second save. É and é lie outside ASCII, so a comparison that folds
// just A to Z would miss it.
TEST_F(SessionTest, NameTakenByAnotherSessionSinceTheAdd) {
    TSession first(config(), 65001, 65001);
    TSession second(config(), 65001, 65001);
    first.AddAlias(QStringLiteral("\u00c9COLE"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/1.gdb")));
    second.AddAlias(QStringLiteral("\u00e9cole"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/2.gdb")));
    first.SaveConfigFile();
    const QByteArray saved = ScratchHome::readFile(config());
    EXPECT_EQ(messageOf([&] { second.SaveConfigFile(); }), NameTaken);
    EXPECT_EQ(ScratchHome::readFile(config()), saved);
}

// Makes the save fail at four stages in turn. Each time the old file must survive byte for byte,
// and the same session must be able to save once the error is gone.
TEST_F(SessionTest, RefusedWriteLosesNothing) {
    {
        // Puts OLD on file first, so that a save gone wrong has something to lose.
        TSession seed(config(), 65001, 65001);
        seed.AddAlias(QStringLiteral("OLD"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/old.gdb")));
        seed.SaveConfigFile();
    }
    const QByteArray before = ScratchHome::readFile(config());
    struct Fault {
        FileOp op;
        int err;
    };
    for (const Fault f : {Fault{FileOp::Access, EACCES}, Fault{FileOp::Write, ENOSPC}, Fault{FileOp::Sync, EIO},
                          Fault{FileOp::Rename, EROFS}}) {
        SCOPED_TRACE(std::strerror(f.err));
        // A new session each round, starting from a file that holds OLD alone.
        TSession session(config(), 65001, 65001);
        session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/new.gdb")));
        // Set after the add, so the error hits the save. The hook keeps its own copy of f and
        // returns the error for that one operation, 0 for the others.
        FileFaults::setHook([f](FileOp op, const QString&) { return op == f.op ? f.err : 0; });
        const QString message = messageOf([&] { session.SaveConfigFile(); });
        EXPECT_NE(message.indexOf(m_dir.path()), -1) << message.toStdString();
        EXPECT_NE(message.indexOf(QString::fromLocal8Bit(std::strerror(f.err))), -1) << message.toStdString();
        EXPECT_EQ(ScratchHome::readFile(config()), before);
        // Hidden is needed to count a temporary file whose name starts with a dot. The one entry
        // is engine.cfg.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
        FileFaults::clear();
        // The alias is still there to save once the folder may be written.
        session.SaveConfigFile();
        EXPECT_EQ(session.Engine().config().aliases().size(), 2);
        // Takes NEW out of the file again; otherwise its name would be taken in the next round.
        ScratchHome::writeFile(config(), before);
    }
}

// Runs session_tool in several processes that add at once and save at the same moment.
QList<QPair<int, QString>> raceTools(const QString& config, const QString& dir, const QString& tag,
                                     const QStringList& names) {
    // The signal that all the processes share. The tag keeps it apart from the file of an earlier
    // race in the same folder.
    const QString go = dir + QStringLiteral("/") + tag + QStringLiteral("-go");
    QList<QProcess*> procs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* p = new QProcess;
        // timeout stops a tool that hangs for 60 seconds. Each tool has its own ready file, such
        // as "same-ready1" for the second name of the race "same".
        p->start(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral(SESSION_TOOL), config, names[i],
                                             dir + QStringLiteral("/%1-ready%2").arg(tag).arg(i), go});
        procs.append(p);
    }
    // At most 3000 waits of 10 ms, about 30 seconds; after that the signal is given even if a tool
    // is not ready.
    for (int wait = 0; wait < 3000; ++wait) {
        bool all = true;
        for (qsizetype i = 0; i < names.size(); ++i) {
            all = all && QFile::exists(dir + QStringLiteral("/%1-ready%2").arg(tag).arg(i));
        }
        if (all) {
            break;
        }
        QThread::msleep(10);
    }
    // The existence of the file is the signal. It stays empty and is closed at the end of the
    // statement.
    QFile(go).open(QIODevice::WriteOnly);
    QList<QPair<int, QString>> results;
    for (QProcess* p : procs) {
        // Longer than the 60 seconds of timeout, so a hung tool has been stopped by then and there
        // is an exit code to read.
        p->waitForFinished(70000);
        results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()).trimmed()});
        delete p;
    }
    return results;
}

// Different names must both get in, so neither process may overwrite the other's alias. Names that
// differ just in letter case must give one winner.
TEST_F(SessionTest, ProcessesSavingAtOnce) {
    const auto different = raceTools(config(), m_dir.path(), QStringLiteral("different"),
                                     {QStringLiteral("ALPHA"), QStringLiteral("BETA")});
    for (const auto& [code, out] : different) {
        EXPECT_EQ(code, 0) << out.toStdString();
    }
    // A fresh engine reads the file, so this counts what was saved and not what a session holds in
    // memory.
    brenmoor::engine::Engine reader(config(), 65001);
    ASSERT_EQ(reader.init(), 0u);
    ASSERT_EQ(reader.config().aliases().size(), 2);

    // The tag must differ from the first race's, whose ready and go files are still in the folder
    // and would end both waits at once.
    const auto same =
        raceTools(config(), m_dir.path(), QStringLiteral("same"), {QStringLiteral("GAMMA"), QStringLiteral("gamma")});
    int wins = 0;
    for (const auto& [code, out] : same) {
        if (code == 0) {
            ++wins;
        } else {
            // The loser must end by itself with the name error; timeout gives 124 for a tool it
            // had to stop.
            EXPECT_EQ(code, 1);
            EXPECT_EQ(out, NameTaken);
        }
    }
    EXPECT_EQ(wins, 1);
    brenmoor::engine::Engine after(config(), 65001);
    ASSERT_EQ(after.init(), 0u);
    // ALPHA, BETA and one spelling of GAMMA, whichever process won.
    EXPECT_EQ(after.config().aliases().size(), 3);
}

TEST(DefaultSessionTest, IsNamedDefaultAndReplaceable) {
    EXPECT_EQ(Session().SessionName(), QStringLiteral("Default"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.cfg"));
    // SetDefault hands back the session it replaces, and previous keeps that one alive until it is
    // put back.
    auto previous = TSession::SetDefault(std::make_unique<TSession>(path));
    EXPECT_EQ(Session().Engine().configPath(), path);
    // Done before dir is deleted, so later tests do not get a default session whose file lies in a
    // folder that is gone.
    TSession::SetDefault(std::move(previous));
}

} // namespace
