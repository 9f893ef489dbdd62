// A session as its engine sees it: the parameter string, code pages, the configuration
// mode around add and save, failure messages, and saves racing with other processes. What
// the session passed is read from what the engine made of it: its file, its texts, its mode.

#include "engine/TSession.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "EngineFile.h"
#include "EngineTexts.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

using namespace brenmoor::engine;

using brenmoor::test::aliasesIn;
using brenmoor::test::NameNotUniqueText;
using brenmoor::test::namesIn;

namespace {

// Lines in the NAME=value form that AddAlias takes. An empty user still gives the line "USER
// NAME=", so leaving that parameter out is the session's work. The order and the two fixed modes
// must agree with windowParams, which gives the same settings as the engine holds them.
QStringList windowList(const QString& path, const QString& user = QStringLiteral("sysdba")) {
    return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user,
            QStringLiteral("SQLPASSTHRU MODE=SHARED NOAUTOCOMMIT"), QStringLiteral("SQLQRYMODE=SERVER")};
}

// The message of the EDBEngineError that call raises; empty when it raises none.
QString messageOf(const std::function<void()>& call) {
    // An exception of another type is not caught here and fails the calling test. An error with an
    // empty message would look like success.
    try {
        call();
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return QString();
}

// GoogleTest makes a new fixture for each test, so each one starts with an empty folder of its own
// and no configuration file, and the folder goes with it.
class TSessionTest : public ::testing::Test {
protected:
    QString config() const { return m_dir.filePath(QStringLiteral("engine.cfg")); }
    QTemporaryDir m_dir;
};

// One add and its expected outcome. The refusal chooses the branch: when it is empty, params and
// alias must match in full; when it is set, both are ignored.
struct ParamCase {
    const char* label;
    QStringList list{};
    QString name{};
    QString driverType = QStringLiteral("INTRBASE");
    // 65001 is UTF-8. With it as both pages no character is lost on the way to the engine; the
    // cases about conversion set 1252 and 850 instead.
    int ansi = 65001;
    int oem = 65001;
    // The text the session builds and the alias that the engine, reading it in its own
    // code page, then holds; or the start of the refusal's text.
    QString params{};
    Alias alias{};
    QString refusal{};
};

// The slash counts as one of the chars. longPath(255, é) is a slash and 254 letters: 255
// characters, but 509 bytes in UTF-8, so a limit counted in bytes would refuse it.
QString longPath(int chars, QChar c) {
    return QStringLiteral("/") + QString(chars - 1, c);
}

// The engine's side of windowList for the same path and user: pairs in the same order, with USER
// NAME missing when the user is empty. A change to one function needs the same change in the
// other.
QList<QPair<QString, QString>> windowParams(const QString& path, const QString& user = QStringLiteral("sysdba")) {
    QList<QPair<QString, QString>> params = {{QStringLiteral("SERVER NAME"), path}};
    if (!user.isEmpty()) {
        params.append({QStringLiteral("USER NAME"), user});
    }
    params.append({QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED NOAUTOCOMMIT")});
    params.append({QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")});
    return params;
}

// Sends each list through a session and reads back what came of it. An accepted add is checked
// twice, as the text the session builds and as the alias read from the saved file, so a wrong text
// and a wrong reading of it show up apart. A refused add must leave no file behind.
TEST_F(TSessionTest, WhatTheEngineReceives) {
    const QString cafe = QStringLiteral("/data/caf\u00e9.gdb");
    const QString intrbase = QStringLiteral("INTRBASE");
    const QList<ParamCase> cases = {
        {.label = "window defaults",
         .list = windowList(QStringLiteral("/data/shop.gdb")),
         .name = QStringLiteral("SHOP"),
         .params =
             R"(SERVER NAME:"/data/shop.gdb";USER NAME:"sysdba";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .alias = {QStringLiteral("SHOP"), intrbase, windowParams(QStringLiteral("/data/shop.gdb"))}},
        {.label = "empty user name gives no parameter",
         .list = windowList(QStringLiteral("/d.gdb"), QString()),
         .name = QStringLiteral(" padded "),
         .params = R"(SERVER NAME:"/d.gdb";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .alias = {QStringLiteral(" padded "), intrbase, windowParams(QStringLiteral("/d.gdb"), QString())}},
        {.label = "lone quote and semicolon pass unchanged",
         .list = windowList(QStringLiteral("/data/a\"b;c.gdb\""), QStringLiteral(";\"x;")),
         .name = QStringLiteral("Q"),
         .params =
             R"(SERVER NAME:"/data/a"b;c.gdb"";USER NAME:";"x;";SQLPASSTHRU MODE:"SHARED NOAUTOCOMMIT";SQLQRYMODE:"SERVER")",
         .alias = {QStringLiteral("Q"), intrbase,
                   windowParams(QStringLiteral("/data/a\"b;c.gdb\""), QStringLiteral(";\"x;"))}},
        // An engine reading code page 850 gets the same letters only from bytes converted to it.
        {.label = "ANSI 1252 to OEM 850",
         .list = windowList(cafe, QStringLiteral("Ren\u00e9e")),
         .name = QStringLiteral("Caf\u00e9"),
         .ansi = 1252,
         .oem = 850,
         .params = QStringLiteral("SERVER NAME:\"/data/caf\u00e9.gdb\";USER NAME:\"Ren\u00e9e\";SQLPASSTHRU "
                                  "MODE:\"SHARED NOAUTOCOMMIT\";SQLQRYMODE:\"SERVER\""),
         .alias = {QStringLiteral("Caf\u00e9"), intrbase, windowParams(cafe, QStringLiteral("Ren\u00e9e"))}},
        {.label = "255 two-byte characters are 255 characters",
         .list = {QStringLiteral("SERVER NAME=") + longPath(255, QChar(0x00e9))},
         .name = QStringLiteral("LONG"),
         .params = QStringLiteral("SERVER NAME:\"") + longPath(255, QChar(0x00e9)) + QStringLiteral("\""),
         .alias = {QStringLiteral("LONG"), intrbase, {{QStringLiteral("SERVER NAME"), longPath(255, QChar(0x00e9))}}}},
        {.label = "DEFAULT DRIVER wins over the driver type",
         .list = {QStringLiteral("SERVER NAME=/x"), QStringLiteral("default driver=MSACCESS")},
         .name = QStringLiteral("DD"),
         .params = R"(SERVER NAME:"/x";default driver:"MSACCESS")",
         .alias = {QStringLiteral("DD"),
                   QStringLiteral("MSACCESS"),
                   {{QStringLiteral("SERVER NAME"), QStringLiteral("/x")},
                    {QStringLiteral("default driver"), QStringLiteral("MSACCESS")}}}},
        {.label = "STANDARD becomes PARADOX",
         .list = {QStringLiteral("PATH=/tables")},
         .name = QStringLiteral("TABLES"),
         .driverType = QStringLiteral("Standard"),
         .params = R"(PATH:"/tables")",
         .alias = {QStringLiteral("TABLES"),
                   QStringLiteral("PARADOX"),
                   {{QStringLiteral("PATH"), QStringLiteral("/tables")}}}},
        {.label = "a line that starts with = names no parameter",
         .list = {QStringLiteral("=/data/x.gdb")},
         .name = QStringLiteral("EQ"),
         .refusal = QStringLiteral("Invalid parameter string: expected NAME:\" at character 1.")},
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
        // The cases share one path. A file left by the case before would add its alias to the list
        // compared below, or make a refused add look as if it had been saved.
        QFile::remove(config());
        // The ANSI page comes before the OEM page. They matter in the 1252 and 850 case: é is byte
        // 0xE9 in 1252 and 0x82 in 850, where 0xE9 is Ú, so an unconverted name would come back
        // from the file with another letter.
        TSession session(config(), c.ansi, c.oem);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(TSession::ParameterString(c.list), c.params);
            ASSERT_NO_THROW(session.AddAlias(c.name, c.driverType, c.list));
            ASSERT_NO_THROW(session.SaveConfigFile());
            // Compared as a whole list, so a second alias in the file fails the case as well as a
            // wrong name, driver type or parameter.
            EXPECT_EQ(aliasesIn(config()), QList<Alias>{c.alias});
        } else {
            // The lambda holds only the add, so a message can't come from the save that follows.
            const QString message = messageOf([&] { session.AddAlias(c.name, c.driverType, c.list); });
            // An add that goes through gives an empty message, which does not start with the
            // refusal and so fails here too.
            EXPECT_TRUE(message.startsWith(c.refusal)) << message.toStdString();
            // Nothing reached the engine: there is nothing to save.
            session.SaveConfigFile();
            EXPECT_FALSE(QFile::exists(config()));
        }
        // Holds for both branches: neither a finished add and save nor a refused add may leave the
        // session in another mode.
        EXPECT_EQ(session.ConfigMode(), 7);
    }
}

// One session goes through all the steps, and their order matters: SHOP waits unsaved through a
// failed save, and TEMP, added in mode 1, is what the later adds of "temp" and "Temp" meet.
TEST_F(TSessionTest, ConfigurationModeAroundAddAndSave) {
    TSession session(config(), 65001, 65001);
    // Returns the failure's text, or an empty string when the add went through, so one comparison
    // covers both outcomes.
    const auto add = [&](const QString& name) {
        return messageOf(
            [&] { session.AddAlias(name, QStringLiteral("INTRBASE"), windowList(QStringLiteral("/") + name)); });
    };
    EXPECT_EQ(add(QStringLiteral("SHOP")), QString());
    EXPECT_EQ(session.ConfigMode(), 7);
    // A failed add (the name is taken, in another letter case).
    EXPECT_EQ(add(QStringLiteral("shop")), NameNotUniqueText);
    // The mode has to be put back on the failure path too, or the next call would work on other
    // aliases than the caller chose.
    EXPECT_EQ(session.ConfigMode(), 7);
    // A failed save: the file is no engine configuration by now. SHOP is saved later on.
    ScratchHome::writeFile(config(), "not an engine configuration\n");
    // Only the place in the file is looked for here; FileDamagedAfterStartIsNeverOverwritten
    // compares the full text.
    EXPECT_NE(messageOf([&] { session.SaveConfigFile(); }).indexOf(QStringLiteral(", line 1:")), -1);
    EXPECT_EQ(session.ConfigMode(), 7);
    // With the unreadable file still there the next save would fail as well. Once it is gone, that
    // save can create the file anew with SHOP in it.
    QFile::remove(config());

    // A mode other than 7 is left alone around the add: in mode 1 the alias is the engine's
    // own. The save is made in mode 2 and puts the mode found back.
    session.SetConfigMode(1);
    EXPECT_EQ(add(QStringLiteral("TEMP")), QString());
    EXPECT_EQ(session.ConfigMode(), 1);
    // Called in mode 1, which leaves the file out; an engine asked to save in such a mode refuses.
    // It succeeds because the session changes to mode 2 for the save, and the line below checks
    // that 1 is back.
    session.SaveConfigFile();
    EXPECT_EQ(session.ConfigMode(), 1);
    // The engine's own alias is seen in mode 3, left alone; from 7 the add is made in mode 2,
    // which sees only the file.
    session.SetConfigMode(3);
    // Refused because of TEMP, which differs only in letter case and is in sight while the mode
    // includes the engine's own aliases.
    EXPECT_EQ(add(QStringLiteral("temp")), NameNotUniqueText);
    EXPECT_EQ(session.ConfigMode(), 3);
    session.SetConfigMode(7);
    // The same name in another letter case now goes through: mode 2 does not see TEMP, and the
    // file holds only SHOP.
    EXPECT_EQ(add(QStringLiteral("Temp")), QString());
    session.SaveConfigFile();
    EXPECT_EQ(session.ConfigMode(), 7);
    // TEMP is missing although two saves followed its add: an alias made in mode 1 is not written
    // to the file.
    EXPECT_EQ(namesIn(config()), (QStringList{QStringLiteral("SHOP"), QStringLiteral("Temp")}));
}

TEST_F(TSessionTest, DamagedConfigurationStopsTheStartAndIsLeftAlone) {
    const QByteArray damaged = "# Brenmoor engine configuration, format 1\n[SHOP]\nTYPE=\"INTRBASE\n";
    ScratchHome::writeFile(config(), damaged);
    // Built outside messageOf, so an error raised here would fail the test. The engine's failure
    // to start has to come out of the first call that needs it, the AddAlias below.
    TSession session(config(), 65001, 65001);
    const QString message = messageOf([&] {
        session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    });
    // Compared in full: the session's own line with the error number in hexadecimal, then the
    // engine's text, its lines parted by \r\n.
    EXPECT_EQ(message, QStringLiteral("The database engine could not be started (error $2d01).\r\n"
                                      "Invalid configuration file.\r\n") +
                           config() + QStringLiteral(", line 3: a string without its closing quote."));
    EXPECT_FALSE(session.Active());
    // A failed start must not turn a later save into a silent success, nor into a new file written
    // over the damaged one.
    EXPECT_THROW(session.SaveConfigFile(), EDBEngineError);
    EXPECT_EQ(ScratchHome::readFile(config()), damaged);
}

// Here the engine has started, with no file, and holds an alias to write when the file turns bad.
// The save has to read the file again before it writes, or it would replace the foreign content.
TEST_F(TSessionTest, FileDamagedAfterStartIsNeverOverwritten) {
    TSession session(config(), 65001, 65001);
    session.AddAlias(QStringLiteral("NEW"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/n.gdb")));
    const QByteArray foreign = "not an engine configuration\n";
    ScratchHome::writeFile(config(), foreign);
    // The engine's text stands alone, without the line about a failed start that the test above
    // expects.
    EXPECT_EQ(
        messageOf([&] { session.SaveConfigFile(); }),
        QStringLiteral("Invalid configuration file.\r\n") + config() +
            QStringLiteral(", line 1: the file does not start with \"# Brenmoor engine configuration, format 1\"."));
    EXPECT_EQ(ScratchHome::readFile(config()), foreign);
    EXPECT_EQ(session.ConfigMode(), 7);
}

// Both sessions add before either one saves, so the second add can't find the name in the file and
// goes through. The clash must come out at the second save. The names differ only in É and é, so
// letter case has to be ignored beyond ASCII too.
TEST_F(TSessionTest, NameTakenByAnotherSessionSinceTheAdd) {
    TSession first(config(), 65001, 65001);
    TSession second(config(), 65001, 65001);
    first.AddAlias(QStringLiteral("\u00c9COLE"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/1.gdb")));
    second.AddAlias(QStringLiteral("\u00e9cole"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/2.gdb")));
    first.SaveConfigFile();
    // Kept as bytes rather than as a list of names, so that any rewrite by the refused save shows,
    // even one that leaves the same aliases.
    const QByteArray saved = ScratchHome::readFile(config());
    EXPECT_EQ(messageOf([&] { second.SaveConfigFile(); }), NameNotUniqueText);
    EXPECT_EQ(ScratchHome::readFile(config()), saved);
}

// Runs session_tool in several processes that add at once and save at the same moment.
QList<QPair<int, QString>> raceTools(const QString& config, const QString& dir, const QString& tag,
                                     const QStringList& names) {
    // The tag keeps the files of two races in one folder apart. Under a shared name the second
    // race would find the go file of the first, and its tools would save without waiting for each
    // other.
    const QString go = dir + QStringLiteral("/") + tag + QStringLiteral("-go");
    QList<QProcess*> procs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* p = new QProcess;
        // The timeout command ends a tool that hangs after 60 seconds, with an exit code that is
        // not 0. The arguments after SESSION_TOOL are the configuration, the alias name, this
        // tool's own ready file and the shared go file.
        p->start(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral(SESSION_TOOL), config, names[i],
                                             dir + QStringLiteral("/%1-ready%2").arg(tag).arg(i), go});
        procs.append(p);
    }
    // Waits up to 30 seconds (3000 times 10 ms) until each tool has made its add and written its
    // ready file. If one never does, the race goes on regardless, and its exit code and output
    // tell the caller.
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
    // The file's existence is the signal, so it stays empty. Creating it releases the waiting
    // tools, which look for it every 10 ms.
    QFile(go).open(QIODevice::WriteOnly);
    QList<QPair<int, QString>> results;
    for (QProcess* p : procs) {
        // 70 seconds is longer than the 60 that timeout allows, so a hanging tool has been ended
        // before this wait gives up and the exit code is read.
        p->waitForFinished(70000);
        // Results stand in the order of names, not in the order of finishing. Trimming drops the
        // newline that the tool prints after its message.
        results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()).trimmed()});
        delete p;
    }
    return results;
}

// Two races on one file. With different names both saves must succeed and both aliases must be
// kept, so the later save has to take in what the earlier one wrote. With one name in two letter
// cases, exactly one may win.
TEST_F(TSessionTest, ProcessesSavingAtOnce) {
    const auto different = raceTools(config(), m_dir.path(), QStringLiteral("different"),
                                     {QStringLiteral("ALPHA"), QStringLiteral("BETA")});
    for (const auto& [code, out] : different) {
        EXPECT_EQ(code, 0) << out.toStdString();
    }
    // Stops the test on a wrong count, because the 3 expected at the end builds on these two
    // aliases.
    ASSERT_EQ(namesIn(config()).size(), 2);

    const auto same =
        raceTools(config(), m_dir.path(), QStringLiteral("same"), {QStringLiteral("GAMMA"), QStringLiteral("gamma")});
    int wins = 0;
    // Which of the two wins is left open. The loser must be a tool that caught the engine's
    // refusal, exit code 1 with its message, and not one that crashed or ran out of time.
    for (const auto& [code, out] : same) {
        if (code == 0) {
            ++wins;
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(out, NameNotUniqueText);
        }
    }
    EXPECT_EQ(wins, 1);
    // ALPHA and BETA from the first race and one of GAMMA and gamma: the refused save neither
    // added its alias nor cost the file an earlier one.
    EXPECT_EQ(namesIn(config()).size(), 3);
}

TEST_F(TSessionTest, DefaultIsNamedDefaultAndWorksOnTheDefaultFile) {
    // Has to be made before the session, which gets no path here and must find the default file
    // inside the scratch home.
    const ScratchHome home;
    TSession session;
    EXPECT_EQ(session.SessionName(), QStringLiteral("Default"));
    session.AddAlias(QStringLiteral("SHOP"), QStringLiteral("INTRBASE"), windowList(QStringLiteral("/a.gdb")));
    session.SaveConfigFile();
    // The newlines on both sides ask for [SHOP] as a line of its own with another line before it,
    // such as the format heading.
    EXPECT_TRUE(ScratchHome::readFile(home.engineConfigPath()).contains("\n[SHOP]\n"));
}

} // namespace
