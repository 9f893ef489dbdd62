// A session as its engine sees it: the parameter string, code pages, the configuration
// mode, failure messages, and saves racing with other processes.

#include "platform/TSession.h"
#include "engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "EngineTexts.h"
#include "FailingFileOps.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

using namespace brenmoor::platform;

using brenmoor::test::FailingFileOps;
using Call = FailingFileOps::Call;
using brenmoor::engine::DBIResult;
using brenmoor::test::NameNotUniqueText;

namespace {

// A real engine that also keeps what each add received, exactly as passed, and the
// configuration mode at that moment.
class RecordingEngine : public brenmoor::engine::EngineCalls {
public:
    // An add as it arrived: the strings are bytes in the engine's encoding, and mode is the value
    // read just before the call was passed on.
    struct AddCall {
        QByteArray name;
        QByteArray driverType;
        QByteArray params;
        bool persist = false;
        std::uint16_t mode = 0;
    };

    // The code page and the file operations go straight to the inner engine, so a test can make
    // its file calls fail while the recording stays the same.
    RecordingEngine(const QString& configPath, int oemCodePage,
                    std::shared_ptr<brenmoor::core::AtomicFile::Ops> fileOps = nullptr)
        : m_engine(configPath, oemCodePage, std::move(fileOps)) {}

    DBIResult init() override { return m_engine.init(); }
    // Notes the call before passing it on, so an add that the engine refuses is recorded as well.
    // The engine's result goes back unchanged.
    DBIResult addAlias(const void* hCfg, const QByteArray& name, const QByteArray& driverType, const QByteArray& params,
                       bool persist) override {
        std::uint16_t mode = 0;
        // The mode has to be read now, because the session puts the old one back after the add.
        m_engine.getConfigMode(mode);
        m_adds.append({name, driverType, params, persist, mode});
        return m_engine.addAlias(hCfg, name, driverType, params, persist);
    }
    // Passed on without a record: the tests judge a save by the file it leaves and by its error.
    DBIResult saveConfig(const void* hCfg, const char* fileName, bool persist) override {
        return m_engine.saveConfig(hCfg, fileName, persist);
    }
    DBIResult getConfigMode(std::uint16_t& mode) override { return m_engine.getConfigMode(mode); }
    DBIResult setConfigMode(std::uint16_t mode) override { return m_engine.setConfigMode(mode); }
    // These are the inner engine's own texts, so a session builds its messages from real failures.
    QStringList errorTexts() const override { return m_engine.errorTexts(); }

    // Lets a test look at the aliases the engine holds; being const, it gives no way to change
    // them past the session.
    const brenmoor::engine::Engine& engine() const { return m_engine; }
    // A reference to the live list, so it also shows adds made after it was taken.
    const QList<AddCall>& adds() const { return m_adds; }

private:
    brenmoor::engine::Engine m_engine;
    QList<AddCall> m_adds;
};

// The four entries stay in this order in the parameter string, so the expected strings of the
// table depend on it.
QStringList windowList(const QString& path, const QString& user = QStringLiteral("sysdba")) {
    return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user,
            QStringLiteral("SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT"), QStringLiteral("SQLQRYMODE=SERVER")};
}

// Lets a test compare a failure as text. A call that ends without an EDBEngineError gives the
// marker in angle brackets, which matches none of the expected messages.
QString messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EDBEngineError>");
}

// Holds the folder a test works in and its two handles on the engine inside a session: m_engine to
// see what arrived, m_fault to make a file call fail.
class TSessionTest : public ::testing::Test {
protected:
    QString config() const { return m_dir.filePath(QStringLiteral("engine.cfg")); }
    // A session on config() whose engine, from then on m_engine, records what it receives;
    // its saves fail as m_fault says.
    std::unique_ptr<TSession> recordedSession(int ansi = 65001, int oem = 65001) {
        // The callback reads m_fault at each file call, not when the session is made, so a test
        // can set and lift an error while the session lives. It captures this, so the session must
        // not outlive the fixture.
        auto engine = std::make_unique<RecordingEngine>(
            config(), oem, std::make_shared<FailingFileOps>([this](Call call, const QString&) {
                // With no fault set, or for another call than the one named, 0 lets the operation
                // go ahead.
                return m_fault && m_fault->first == call ? m_fault->second : 0;
            }));
        // Has to come before the move below, which leaves engine empty.
        m_engine = engine.get();
        // The session gets the same OEM page as the engine above: one encodes the names, the other
        // decodes them, and with two different pages "Café" would not come back intact.
        return std::make_unique<TSession>(std::move(engine), ansi, oem);
    }
    QTemporaryDir m_dir;
    // Not owned. The engine belongs to the session, so the pointer is good for as long as the
    // session that recordedSession made last.
    RecordingEngine* m_engine = nullptr;
    std::optional<std::pair<Call, int>> m_fault; // the call that fails, with its errno
};

// Rows name just the fields that differ from the defaults, and the names must follow the order of
// declaration. A row with a refusal expects the add to fail, so its byte strings stay empty.
struct ParamCase {
    const char* label;
    QStringList list{};
    QString name{};
    QString driverType = QStringLiteral("INTRBASE");
    int ansi = 65001;
    int oem = 65001;
    // Expected bytes at the engine, or the start of the refusal's text.
    QByteArray params{};
    QByteArray engineName{};
    QByteArray driver{};
    QString refusal{};
};

// The result has exactly chars characters, slash included, so 255 and 300 in the table are the
// lengths the session measures.
QString longPath(int chars, QChar c) {
    return QStringLiteral("/") + QString(chars - 1, c);
}

// An entry such as USER NAME=sysdba must reach the engine as USER NAME:"sysdba", with semicolons
// between entries and quotes inside a value left as they are. Spaces around an alias name are
// kept. In the row for page 850 a literal is split after \x82, because the "e" that follows is a
// hexadecimal digit and would be read as part of the escape.
TEST_F(TSessionTest, WhatTheEngineReceives) {
    // Holds one character outside ASCII, which must change from E9 to 82 on the way from page 1252
    // to page 850.
    const QString cafe = QStringLiteral("/data/caf\u00e9.gdb");
    const QList<ParamCase> cases = {
        {.label = "window defaults",
         .list = windowList(QStringLiteral("/data/shop.gdb")),
         .name = QStringLiteral("SHOP"),
         .params =
             R"(SERVER NAME:"/data/shop.gdb";USER NAME:"sysdba";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .engineName = "SHOP",
         .driver = "INTRBASE"},
        {.label = "empty user name gives no parameter",
         .list = windowList(QStringLiteral("/d.gdb"), QString()),
         .name = QStringLiteral(" padded "),
         .params = R"(SERVER NAME:"/d.gdb";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .engineName = " padded ",
         .driver = "INTRBASE"},
        {.label = "lone quote and semicolon pass unchanged",
         .list = windowList(QStringLiteral("/data/a\"b;c.gdb\""), QStringLiteral(";\"x;")),
         .name = QStringLiteral("Q"),
         .params =
             R"(SERVER NAME:"/data/a"b;c.gdb"";USER NAME:";"x;";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .engineName = "Q",
         .driver = "INTRBASE"},
        {.label = "ANSI 1252 to OEM 850",
         .list = windowList(cafe, QStringLiteral("Ren\u00e9e")),
         .name = QStringLiteral("Caf\u00e9"),
         .ansi = 1252,
         .oem = 850,
         .params = "SERVER NAME:\"/data/caf\x82.gdb\";USER NAME:\"Ren\x82"
                   "e\";SQLPASSTHRU MODE:\"SHARED NOAUTOCOMMIT\";SQLQRYMODE:\"SERVER\"",
         .engineName = "Caf\x82",
         .driver = "INTRBASE"},
        {.label = "255 two-byte characters are 255 characters",
         .list = {QStringLiteral("SERVER NAME=") + longPath(255, QChar(0x00e9))},
         .name = QStringLiteral("LONG"),
         .params = "SERVER NAME:\"" + longPath(255, QChar(0x00e9)).toUtf8() + "\"",
         .engineName = "LONG",
         .driver = "INTRBASE"},
        {.label = "DEFAULT DRIVER wins over the driver type",
         .list = {QStringLiteral("SERVER NAME=/x"), QStringLiteral("default driver=MSACCESS")},
         .name = QStringLiteral("DD"),
         .params = R"(SERVER NAME:"/x";default driver:"MSACCESS")",
         .engineName = "DD",
         .driver = "MSACCESS"},
        {.label = "STANDARD becomes PARADOX",
         .list = {QStringLiteral("PATH=/tables")},
         .name = QStringLiteral("TABLES"),
         .driverType = QStringLiteral("Standard"),
         .params = R"(PATH:"/tables")",
         .engineName = "TABLES",
         .driver = "PARADOX"},
        {.label = "300-character path",
         .list = windowList(longPath(300, QLatin1Char('p'))),
         .name = QStringLiteral("TOOLONG"),
         .refusal = QStringLiteral("The value of SERVER NAME is 300 characters long")},
        {.label = "a value holding \"; would forge a parameter",
         .list = windowList(QStringLiteral("/data/x\";USER NAME:\"admin")),
         .name = QStringLiteral("FORGED"),
         .refusal = QStringLiteral("The value of SERVER NAME contains the sequence \";")},
        {.label = "character the ANSI page cannot hold",
         .list = windowList(QStringLiteral("/data/\u0416.gdb")),
         .name = QStringLiteral("CYR"),
         .ansi = 1252,
         .oem = 850,
         .refusal =
             QStringLiteral("The parameter list cannot be passed to the database engine. The character \"\u0416\"")},
        {.label = "character the OEM page cannot hold",
         .list = windowList(QStringLiteral("/data/x.gdb")),
         .name = QStringLiteral("Price\u20ac"),
         .ansi = 1252,
         .oem = 850,
         .refusal = QStringLiteral("The alias name cannot be passed to the database engine. The character \"\u20ac\"")},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Keeps the rows independent: a session must not find an alias on file that belongs to
        // another row.
        QFile::remove(config());
        // Made anew for each row, since the code pages are given when a session is built. From
        // here on m_engine is this row's engine.
        const std::unique_ptr<TSession> session = recordedSession(c.ansi, c.oem);
        // Refers into the session, so it must not be used after the end of the round.
        const brenmoor::engine::Engine& engine = m_engine->engine();
        if (c.refusal.isEmpty()) {
            ASSERT_NO_THROW(session->AddAlias(c.name, c.driverType, c.list));
            // The session must reach the engine exactly once for one alias. The check also guards
            // first() below, which needs a list that is not empty.
            ASSERT_EQ(m_engine->adds().size(), 1);
            const RecordingEngine::AddCall& add = m_engine->adds().first();
            EXPECT_EQ(add.params, c.params);
            EXPECT_EQ(add.name, c.engineName);
            // The row's driverType is what the caller passed; this is what the session made of it,
            // such as PARADOX from "Standard".
            EXPECT_EQ(add.driverType, c.driver);
            EXPECT_TRUE(add.persist);
            // Recorded during the call, as the mode is no longer 2 once AddAlias has returned.
            EXPECT_EQ(add.mode, 2);
            ASSERT_EQ(engine.unsaved().size(), 1);
            // Compared as text, not bytes, so it also proves that the engine decodes the name with
            // the page the session encoded it in.
            EXPECT_EQ(engine.unsaved().first().name, c.name);
        } else {
            // If the add went through, the marker from messageOf fails the comparison below.
            const QString message = messageOf([&] { session->AddAlias(c.name, c.driverType, c.list); });
            EXPECT_TRUE(message.startsWith(c.refusal)) << message.toStdString();
            // The session must refuse by itself, before it calls the engine; a refusal by the
            // engine would leave a recorded add here.
            EXPECT_TRUE(m_engine->adds().isEmpty());
            EXPECT_TRUE(engine.unsaved().isEmpty());
            EXPECT_TRUE(engine.sessionAliases().isEmpty());
            EXPECT_EQ(session->ConfigMode(), 7);
        }
    }
}

// One session and one engine throughout, so the later counts include what the earlier steps left:
// SHOP is still unsaved when the failed save and the last save run.
TEST_F(TSessionTest, ConfigurationModeIsRestoredWhateverHappens) {
    const std::unique_ptr<TSession> session = recordedSession();
    session->AddAlias(QStringLiteral("SHOP"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/a.gdb")));
    EXPECT_EQ(session->ConfigMode(), 7);

    // A failed add (the name is taken, in another letter case).
    EXPECT_EQ(messageOf([&] {
                  // Differs from SHOP in letter case alone, and SHOP is so far held in memory, not
                  // in the file.
                  session->AddAlias(QStringLiteral("shop"), QStringLiteral("INTRBASE"),
                                    windowList(QStringLiteral("/b.gdb")));
              }),
              NameNotUniqueText);
    // The refused add is the last one recorded, since the recorder notes a call before the engine
    // decides.
    EXPECT_EQ(m_engine->adds().last().mode, 2);
    // The engine's refusal surfaces as an exception, so the mode has to be put back on that path
    // too.
    EXPECT_EQ(session->ConfigMode(), 7);

    // A failed save.
    m_fault = {Call::Write, ENOSPC};
    // The message must hold the system's own reason for the errno set above, wherever it stands in
    // the text.
    EXPECT_NE(messageOf([&] { session->SaveConfigFile(); }).indexOf(QString::fromLocal8Bit(std::strerror(ENOSPC))), -1);
    EXPECT_EQ(session->ConfigMode(), 7);
    // Lifts the error for the session already in use; the callback sees the change at its next
    // file call.
    m_fault.reset();

    // A mode other than 7 is left alone around the add, and put back after the save.
    session->SetConfigMode(3);
    session->AddAlias(QStringLiteral("OTHER"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/c.gdb")));
    EXPECT_EQ(m_engine->adds().last().mode, 3);
    session->SaveConfigFile();
    EXPECT_EQ(session->ConfigMode(), 3);
    // SHOP survived the failed save and was written together with OTHER. The refused "shop" left
    // nothing behind.
    EXPECT_EQ(m_engine->engine().config().aliases().size(), 2);
}

TEST_F(TSessionTest, DamagedConfigurationStopsTheStartAndIsLeftAlone) {
    const QByteArray damaged = "# Brenmoor engine configuration, format 1\n[SHOP]\nTYPE=\"INTRBASE\n";
    ScratchHome::writeFile(config(), damaged);
    // A plain session is enough here, as nothing about the engine's calls is checked. It is built
    // without error; the start fails inside the add.
    TSession session(config(), 65001, 65001);
    const QString message = messageOf([&] {
        session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("The database engine could not be started (error $2d01).\r\n")))
        << message.toStdString();
    EXPECT_NE(message.indexOf(config() + QStringLiteral(", line 3")), -1) << message.toStdString();
    EXPECT_FALSE(session.Active());
    // A later save must not treat the failed start as an empty configuration and write that over
    // the file.
    EXPECT_THROW(session.SaveConfigFile(), EDBEngineError);
    EXPECT_EQ(ScratchHome::readFile(config()), damaged);
}

// The add starts the engine while no file exists, so the session knows nothing of the content
// written afterwards. The save has to read the file again, find that it is not a configuration and
// leave it alone.
TEST_F(TSessionTest, FileDamagedAfterStartIsNeverOverwritten) {
    TSession session(config(), 65001, 65001);
    session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    const QByteArray foreign = "not an engine configuration\n";
    ScratchHome::writeFile(config(), foreign);
    const QString message = messageOf([&] { session.SaveConfigFile(); });
    EXPECT_NE(message.indexOf(config() + QStringLiteral(", line 1")), -1) << message.toStdString();
    EXPECT_EQ(ScratchHome::readFile(config()), foreign);
    EXPECT_EQ(session.ConfigMode(), 7);
}

// The two sessions stand for two programs on one file. Neither sees the other's unsaved alias, so
// the second add passes and the name is refused at the save, after a comparison that ignores case
// for É and é too.
TEST_F(TSessionTest, NameTakenByAnotherSessionSinceTheAdd) {
    TSession first(config(), 65001, 65001);
    TSession second(config(), 65001, 65001);
    first.AddAlias(QStringLiteral("\u00c9COLE"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/1.gdb")));
    second.AddAlias(QStringLiteral("\u00e9cole"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/2.gdb")));
    first.SaveConfigFile();
    // Taken between the two saves, so the last check shows that the refused save changed no byte.
    const QByteArray saved = ScratchHome::readFile(config());
    EXPECT_EQ(messageOf([&] { second.SaveConfigFile(); }), NameNotUniqueText);
    EXPECT_EQ(ScratchHome::readFile(config()), saved);
}

// Covers a save that fails at the access check, the write, the sync or the rename. The old file
// must stay as it was, no temporary file may remain, and the alias must still be there to save.
TEST_F(TSessionTest, RefusedWriteLosesNothing) {
    {
        TSession seed(config(), 65001, 65001);
        seed.AddAlias(QStringLiteral("OLD"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/old.gdb")));
        seed.SaveConfigFile();
    }
    const QByteArray before = ScratchHome::readFile(config());
    for (const std::pair<Call, int>& fault : {std::pair{Call::Access, EACCES}, std::pair{Call::Write, ENOSPC},
                                              std::pair{Call::Sync, EIO}, std::pair{Call::Rename, EROFS}}) {
        SCOPED_TRACE(std::strerror(fault.second));
        // Created while m_fault is empty, so neither the start nor the add below meets the error.
        const std::unique_ptr<TSession> session = recordedSession();
        session->AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/new.gdb")));
        m_fault = fault;
        const QString message = messageOf([&] { session->SaveConfigFile(); });
        // The message has to name the folder, alone or within a path, besides the system's reason.
        EXPECT_NE(message.indexOf(m_dir.path()), -1) << message.toStdString();
        EXPECT_NE(message.indexOf(QString::fromLocal8Bit(std::strerror(fault.second))), -1) << message.toStdString();
        EXPECT_EQ(ScratchHome::readFile(config()), before);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
        m_fault.reset();
        // The alias is still there to save once the folder may be written.
        session->SaveConfigFile();
        // OLD read from the file and NEW from this session.
        EXPECT_EQ(m_engine->engine().config().aliases().size(), 2);
        // Back to OLD alone, or the next round's NEW would clash with the one just saved.
        ScratchHome::writeFile(config(), before);
    }
}

// Runs session_tool in several processes that add at once and save at the same moment.
QList<QPair<int, QString>> raceTools(const QString& config, const QString& dir, const QString& tag,
                                     const QStringList& names) {
    // Named after the tag, because a go file left by another race in this folder would release the
    // new tools before all are ready.
    const QString go = dir + QStringLiteral("/") + tag + QStringLiteral("-go");
    QList<QProcess*> procs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* p = new QProcess;
        // The tool runs under timeout, which ends it after 60 seconds. It gets the configuration
        // path, the name to add, a ready file of its own, such as "different-ready0", and the go
        // file.
        p->start(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral(SESSION_TOOL), config, names[i],
                                             dir + QStringLiteral("/%1-ready%2").arg(tag).arg(i), go});
        procs.append(p);
    }
    // Polls for about 30 seconds at most, 3000 times 10 ms, so a tool that fails to start cannot
    // block the test for good.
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
    // Opening for writing creates the file, and its existence is what starts the saves.
    QFile(go).open(QIODevice::WriteOnly);
    QList<QPair<int, QString>> results;
    for (QProcess* p : procs) {
        // The 70 seconds leave timeout room to act first at 60, so the exit code read next belongs
        // to a process that has ended.
        p->waitForFinished(70000);
        // Results keep the order of names. The line end is trimmed so that the output can equal
        // the error text.
        results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()).trimmed()});
        delete p;
    }
    return results;
}

// Checks in the file what real processes did to it. Two names saved at once must both survive, and
// two spellings of one name must end in one success and one name error.
TEST_F(TSessionTest, ProcessesSavingAtOnce) {
    const auto different = raceTools(config(), m_dir.path(), QStringLiteral("different"),
                                     {QStringLiteral("ALPHA"), QStringLiteral("BETA")});
    for (const auto& [code, out] : different) {
        EXPECT_EQ(code, 0) << out.toStdString();
    }
    brenmoor::engine::Engine reader(config(), 65001);
    ASSERT_EQ(reader.init(), 0u);
    // The second race counts on these two aliases, so a wrong number stops the test here.
    ASSERT_EQ(reader.config().aliases().size(), 2);

    // Same folder, other tag: the signal files of the first race still exist.
    const auto same =
        raceTools(config(), m_dir.path(), QStringLiteral("same"), {QStringLiteral("GAMMA"), QStringLiteral("gamma")});
    int wins = 0;
    for (const auto& [code, out] : same) {
        if (code == 0) {
            ++wins;
        } else {
            // An exit code of 124 would mean that timeout had to stop the tool, which does not
            // count as losing the race.
            EXPECT_EQ(code, 1);
            EXPECT_EQ(out, NameNotUniqueText);
        }
    }
    // Either spelling may win, but not both and not neither.
    EXPECT_EQ(wins, 1);
    brenmoor::engine::Engine after(config(), 65001);
    ASSERT_EQ(after.init(), 0u);
    EXPECT_EQ(after.config().aliases().size(), 3);
}

TEST_F(TSessionTest, DefaultIsNamedDefaultAndReplaceable) {
    EXPECT_EQ(Session().SessionName(), QStringLiteral("Default"));
    auto replacement = std::make_unique<TSession>(config());
    // Kept because replacement is empty after the move, while the identity of the session is still
    // to be checked.
    const TSession* const expected = replacement.get();
    auto previous = TSession::SetDefault(std::move(replacement));
    EXPECT_EQ(&Session(), expected);
    // The default session now works on the file it was given.
    Session().AddAlias(QStringLiteral("SHOP"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/a.gdb")));
    Session().SaveConfigFile();
    // The line breaks on both sides make sure that SHOP stands as a section heading on a line of
    // its own.
    EXPECT_TRUE(ScratchHome::readFile(config()).contains("\n[SHOP]\n"));
    // Puts the earlier default back while m_dir still exists, so tests that run later do not work
    // on a deleted folder.
    TSession::SetDefault(std::move(previous));
}

} // namespace
