// The engine as a session uses it: what an add refuses, with the status and text of each
// refusal, and which aliases a call sees and changes in each configuration mode.

#include "engine/Engine.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "EngineFile.h"
#include "EngineTexts.h"
#include "FailingFileOps.h"
#include "QtPrinters.h"
#include "ScratchHome.h"

#include <cerrno>
#include <cstring>

using namespace brenmoor::engine;
using brenmoor::core::Result;
using brenmoor::test::FailingFileOps;
using brenmoor::test::NameNotUniqueText;
using brenmoor::test::namesIn;

namespace {

struct Refusal {
    std::uint32_t status;
    QString text;
};

// The failure of r, or a status of 0 for a success.
Refusal refusalOf(const Result<>& r) {
    return r.ok() ? Refusal{0, QString()} : Refusal{r.error().code(), r.error().message()};
}

TEST(EngineTest, RefusedAliases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    Result<Engine> started = Engine::start(path, 850);
    ASSERT_TRUE(started.ok());
    Engine& engine = started.value();
    ASSERT_TRUE(engine
                    .addAlias("\x90"
                              "COLE",
                              "INTRBASE", "")
                    .ok()); // É in code page 850
    struct Case {
        QByteArray name;
        QByteArray params{};
        QByteArray type = "INTRBASE";
        std::uint32_t status = 0;
        QString text{};
    };
    const QList<Case> cases = {
        {.name = "\x82"
                 "cole", // é: the same letter
         .status = status::NameNotUnique,
         .text = NameNotUniqueText},
        {.name = "", .status = status::InvalidParameter, .text = QStringLiteral("The alias name is empty.")},
        {.name = "TAB\tNAME",
         .status = status::InvalidParameter,
         .text = QStringLiteral("The alias name contains a control character.")},
        {.name = "P",
         .type = "",
         .status = status::InvalidParameter,
         .text = QStringLiteral("The driver type is empty or contains a control character.")},
        {.name = "P",
         .type = "INTR\nBASE",
         .status = status::InvalidParameter,
         .text = QStringLiteral("The driver type is empty or contains a control character.")},
        {.name = "P",
         .params = R"(A:"1";A:"2")",
         .status = status::InvalidParameter,
         .text = QStringLiteral("The parameter A is given twice.")},
        {.name = "P",
         .params = R"(TYPE:"X")",
         .status = status::InvalidParameter,
         .text = QStringLiteral("TYPE is set by the driver type, not a parameter.")},
        {.name = "P",
         .params = R"(A:"open)",
         .status = status::InvalidParameter,
         .text = QStringLiteral("Invalid parameter string: the value of A is not closed by a quote.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Refusal r = refusalOf(engine.addAlias(c.name, c.type, c.params));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.text);
    }
    // Nothing refused was kept: the save writes the one alias.
    ASSERT_TRUE(engine.saveConfig().ok());
    EXPECT_EQ(namesIn(path), QStringList{QStringLiteral("\u00c9COLE")});
}

TEST(EngineTest, ModesDecideWhichAliasesACallSeesAndChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    Result<Engine> started = Engine::start(path, 65001);
    ASSERT_TRUE(started.ok());
    Engine& engine = started.value();
    EXPECT_EQ(engine.configMode(), cfgmode::All);
    for (const std::uint16_t mode : std::initializer_list<std::uint16_t>{0, 8, 0x13}) {
        const Refusal r = refusalOf(engine.setConfigMode(mode));
        EXPECT_EQ(r.status, status::InvalidMode);
        EXPECT_EQ(r.text, QStringLiteral("Invalid configuration mode %1.").arg(mode));
    }
    EXPECT_EQ(engine.configMode(), cfgmode::All);

    // Without the file, an alias is the engine's own, and there is nothing to save.
    ASSERT_TRUE(engine.setConfigMode(cfgmode::Session).ok());
    ASSERT_TRUE(engine.addAlias("TEMP", "INTRBASE", "").ok());
    const Refusal save = refusalOf(engine.saveConfig());
    EXPECT_EQ(save.status, status::InvalidMode);
    EXPECT_EQ(save.text, QStringLiteral("The configuration can only be saved in a mode that includes the file."));

    // The engine's own aliases are seen in a mode with the session, and only there.
    ASSERT_TRUE(engine.setConfigMode(cfgmode::Session | cfgmode::Persistent).ok());
    EXPECT_EQ(refusalOf(engine.addAlias("temp", "INTRBASE", "")).text, NameNotUniqueText);
    ASSERT_TRUE(engine.setConfigMode(cfgmode::Persistent).ok());
    ASSERT_TRUE(engine.addAlias("Temp", "INTRBASE", "").ok());
    ASSERT_TRUE(engine.saveConfig().ok());
    EXPECT_EQ(namesIn(path), QStringList{QStringLiteral("Temp")});
}

// A save the system refuses at any step names the file and the reason, leaves the folder as
// it was, and keeps the alias for the next save.
TEST(EngineTest, RefusedWriteLosesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engine.cfg"));
    const QByteArray before = "# Brenmoor engine configuration, format 1\n[OLD]\nTYPE=INTRBASE\n";
    struct Fault {
        FailingFileOps::Call op;
        int err;
    };
    using Call = FailingFileOps::Call;
    for (const Fault f : {Fault{.op = Call::Access, .err = EACCES}, Fault{.op = Call::Write, .err = ENOSPC},
                          Fault{.op = Call::Sync, .err = EIO}, Fault{.op = Call::Rename, .err = EROFS}}) {
        SCOPED_TRACE(std::strerror(f.err));
        ScratchHome::writeFile(path, before);
        bool failing = false;
        Result<Engine> started =
            Engine::start(path, 65001, std::make_shared<FailingFileOps>([&](Call call, const QString&) {
                              return failing && call == f.op ? f.err : 0;
                          }));
        ASSERT_TRUE(started.ok());
        Engine& engine = started.value();
        ASSERT_TRUE(engine.addAlias("NEW", "INTRBASE", "").ok());
        failing = true;
        const Refusal r = refusalOf(engine.saveConfig());
        failing = false;
        EXPECT_EQ(r.status, status::ConfigWriteError);
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("Cannot write the configuration file %1.\n").arg(path)))
            << r.text.toStdString();
        EXPECT_NE(r.text.indexOf(QString::fromLocal8Bit(std::strerror(f.err))), -1) << r.text.toStdString();
        EXPECT_EQ(ScratchHome::readFile(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("engine.cfg")});
        // It still knows what the file holds.
        EXPECT_EQ(refusalOf(engine.addAlias("old", "INTRBASE", "")).status, status::NameNotUnique);
        ASSERT_TRUE(engine.saveConfig().ok());
        EXPECT_EQ(namesIn(path), (QStringList{QStringLiteral("OLD"), QStringLiteral("NEW")}));
    }
}

} // namespace
