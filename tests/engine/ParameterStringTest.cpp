// The engine's parameter string, NAME:"value";NAME:"value", read by its one unambiguous
// boundary.

#include "engine/ParameterString.h"
#include "engine/EngineStatus.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

using namespace brenmoor::engine;

namespace {

// Each text is parsed on its own, and the accepted ones show where a value ends: at a quote that
// closes the whole text, or at one followed by a semicolon and a further NAME:". In A:"semi";not a
// name";B:"b" the first quote has a semicolon after it but no name that leads to :", so it stays
// in the value, and the quote before ;B:" ends it.
TEST(ParameterStringTest, ReadsByTheOneUnambiguousBoundary) {
    using P = parameterstring::Parameters;
    struct Case {
        QString text;
        // A refused case leaves this false and params empty; its params are not compared.
        bool ok = false;
        P params{};
    };
    const QList<Case> cases = {
        {.text = QString(), .ok = true, .params = {}},
        {.text = QStringLiteral(R"(A:"1")"), .ok = true, .params = {{"A", "1"}}},
        {.text = QStringLiteral(R"(A:"";B:"2")"), .ok = true, .params = {{"A", ""}, {"B", "2"}}},
        {.text = QStringLiteral(R"(A:"x"y";B:";")"), .ok = true, .params = {{"A", "x\"y"}, {"B", ";"}}},
        {.text = QStringLiteral(R"(A:"ends with quote"";B:"2")"),
         .ok = true,
         .params = {{"A", "ends with quote\""}, {"B", "2"}}},
        {.text = QStringLiteral(R"(A:"semi";not a name";B:"b")"),
         .ok = true,
         .params = {{"A", "semi\";not a name"}, {"B", "b"}}},
        {.text = QStringLiteral(R"(SERVER NAME:"/a b/c:d.gdb")"),
         .ok = true,
         .params = {{"SERVER NAME", "/a b/c:d.gdb"}}},
        {.text = QStringLiteral(R"(A:"open)"), .ok = false},
        {.text = QStringLiteral(R"(A:"1";)"), .ok = false},
        {.text = QStringLiteral(R"(:"1")"), .ok = false},
        {.text = QStringLiteral(R"(A="1")"), .ok = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const brenmoor::core::Result<P> read = parameterstring::parse(c.text);
        // Has to stop the test on a mismatch: the branches below read value() or error(), and only
        // the one that matches the outcome is there to read.
        ASSERT_EQ(read.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.value(), c.params);
        } else {
            // Only the lead is compared, as the rest of the text depends on what is wrong in the
            // case.
            EXPECT_TRUE(read.error().message().startsWith(QStringLiteral("Invalid parameter string: ")))
                << read.error().message().toStdString();
            EXPECT_EQ(read.error().code(), status::InvalidParameter);
        }
    }
}

} // namespace
