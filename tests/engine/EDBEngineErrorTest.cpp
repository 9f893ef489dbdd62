// The message of an engine failure: the engine's texts, each distinct text once, and the same
// texts apart.

#include "engine/EDBEngineError.h"

#include <gtest/gtest.h>

#include "EngineTexts.h"
#include "QtPrinters.h"

using namespace brenmoor::engine;

using brenmoor::test::NameNotUniqueText;

namespace {

// Texts that differ only in case count as one, and the first spelling stays. With no text, or only
// an empty one, the message is made from the code in lower-case hex: 0x2C06 gives $2c06.
TEST(EDBEngineErrorTest, MessageComposition) {
    struct Case {
        QStringList texts;
        QString message;
    };
    const QList<Case> cases = {
        {.texts = {NameNotUniqueText}, .message = NameNotUniqueText},
        {.texts = {QStringLiteral("Cannot write."), QStringLiteral("CANNOT WRITE."),
                   QStringLiteral("/x: Permission denied")},
         .message = QStringLiteral("Cannot write.\r\n/x: Permission denied")},
        {.texts = {NameNotUniqueText, QStringLiteral("Alias: SHOP")},
         .message = NameNotUniqueText + QStringLiteral("\r\nAlias: SHOP")},
        {.texts = {}, .message = QStringLiteral("BDE error $2c06")},
        {.texts = {QString()}, .message = QStringLiteral("BDE error $2c06")},
    };
    for (const Case& c : cases) {
        const EDBEngineError e = EDBEngineError::FromTexts(0x2C06, c.texts);
        EXPECT_EQ(e.Message(), c.message);
        // Texts are the message's lines, so the fallback message counts as one text too, even when
        // none was given.
        EXPECT_EQ(e.Texts(), c.message.split(QStringLiteral("\r\n")));
        EXPECT_EQ(e.ErrorCode(), 0x2C06u);
        // what() must give the same message as UTF-8 bytes.
        EXPECT_STREQ(e.what(), c.message.toUtf8().constData());
    }
}

} // namespace
