// The engine's calls: what an add refuses, and the statuses and texts it gives.

#include "engine/Engine.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "EngineTexts.h"
#include "QtPrinters.h"

using namespace brenmoor::engine;
using brenmoor::test::NameNotUniqueText;

namespace {

TEST(EngineTest, RefusedAliases) {
    QTemporaryDir dir;
    Engine engine(dir.filePath(QStringLiteral("engine.cfg")), 850);
    ASSERT_EQ(engine.init(), status::Ok);
    ASSERT_EQ(engine.addAlias(nullptr,
                              "\x90"
                              "COLE",
                              "INTRBASE", "", true),
              status::Ok); // É in code page 850
    struct Case {
        QByteArray name;
        QByteArray params{};
        DBIResult status = status::Ok;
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
        EXPECT_EQ(engine.addAlias(nullptr, c.name, "INTRBASE", c.params, true), c.status);
        EXPECT_EQ(engine.errorTexts(), QStringList{c.text});
    }
    EXPECT_EQ(engine.unsaved().size(), 1);
}

TEST(EngineTest, CallsNeedAStartedEngineAndItsOwnConfiguration) {
    QTemporaryDir dir;
    Engine engine(dir.filePath(QStringLiteral("engine.cfg")), 65001);
    const int handle = 1;
    std::uint16_t mode = 0;
    struct Call {
        const char* label;
        std::function<DBIResult()> call;
        DBIResult status = status::Ok;
        QString text{};
    };
    const QString notStarted = QStringLiteral("The engine has not been started.");
    const QList<Call> beforeStart = {
        {.label = "add", .call = [&] { return engine.addAlias(nullptr, "A", "INTRBASE", "", true); }},
        {.label = "save", .call = [&] { return engine.saveConfig(nullptr, nullptr, true); }},
        {.label = "get mode", .call = [&] { return engine.getConfigMode(mode); }},
        {.label = "set mode", .call = [&] { return engine.setConfigMode(cfgmode::All); }},
    };
    for (const Call& c : beforeStart) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.call(), status::NotInitialized);
        EXPECT_EQ(engine.errorTexts(), QStringList{notStarted});
    }
    ASSERT_EQ(engine.init(), status::Ok);
    const QString invalidHandle = QStringLiteral("Invalid configuration handle.");
    const QList<Call> started = {
        {.label = "add to another configuration",
         .call = [&] { return engine.addAlias(&handle, "A", "INTRBASE", "", true); },
         .status = status::InvalidHandle,
         .text = invalidHandle},
        {.label = "save another configuration",
         .call = [&] { return engine.saveConfig(&handle, nullptr, true); },
         .status = status::InvalidHandle,
         .text = invalidHandle},
        {.label = "save to another file",
         .call = [&] { return engine.saveConfig(nullptr, "/tmp/other.cfg", true); },
         .status = status::NotSupported,
         .text = QStringLiteral("The engine saves only to its own configuration file.")},
        {.label = "mode 0",
         .call = [&] { return engine.setConfigMode(0); },
         .status = status::InvalidMode,
         .text = QStringLiteral("Invalid configuration mode 0.")},
        {.label = "get mode", .call = [&] { return engine.getConfigMode(mode); }},
    };
    for (const Call& c : started) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.call(), c.status);
        EXPECT_EQ(engine.errorTexts(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
    }
    EXPECT_EQ(mode, cfgmode::All);
}

} // namespace
