// BackslashEscape: what a table writes, the same table reads back, and a quoted text that
// breaks the format's rules is refused with the reason.

#include "core/BackslashEscape.h"

#include <gtest/gtest.h>

using brenmoor::core::BackslashEscape;
using brenmoor::core::Result;

namespace {

// As a format that writes control characters as code points.
bool isControl(const QString& text, qsizetype i) {
    // The predicate gets the whole text and an index, which must lie inside it. DEL needs its own
    // test because it sits above the printable ASCII range, while U+00E9 counts as ordinary text.
    return text.at(i).unicode() < 0x20 || text.at(i).unicode() == 0x7f;
}

const BackslashEscape plain({{u'"', u'"'}, {u'\n', u'n'}});
const BackslashEscape withCodePoints({{u'"', u'"'}, {u'\n', u'n'}, {u'\t', u't'}}, isControl);

TEST(BackslashEscape, WhatIsWrittenReadsBack) {
    const struct {
        const BackslashEscape* format;
        QString text;
        QString written; // between the quotes
    } cases[] = {
        {.format = &plain, .text = QString(), .written = QString()},
        {.format = &plain, .text = QStringLiteral("a\\b\"c\nd"), .written = QStringLiteral("a\\\\b\\\"c\\nd")},
        {.format = &plain, .text = QStringLiteral("\\n"), .written = QStringLiteral("\\\\n")},
        {.format = &plain, .text = QStringLiteral("tab\there"), .written = QStringLiteral("tab\there")},
        {.format = &withCodePoints,
         .text = QStringLiteral("\t\x01\x1b\x7f\u00e9\n"),
         .written = QStringLiteral("\\t\\u0001\\u001b\\u007f\u00e9\\n")},
        {.format = &withCodePoints, .text = QStringLiteral("\x1a\x1f"), .written = QStringLiteral("\\u001a\\u001f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // append() adds only the body, so the quotes are put around it here. The text after the
        // closing quote shows where reading stops.
        QString out = QStringLiteral("\"");
        c.format->append(out, c.text);
        out += QStringLiteral("\" rest");
        EXPECT_EQ(out, QStringLiteral("\"%1\" rest").arg(c.written));
        // pos goes in at the opening quote and must come back just past the closing one. For the
        // empty text, out starts with two quotes and pos ends at 2.
        qsizetype pos = 0;
        const Result<QString> back = c.format->readQuoted(out, pos);
        ASSERT_TRUE(back) << back.error().message().toStdString();
        EXPECT_EQ(back.value(), c.text);
        EXPECT_EQ(out.mid(pos), QStringLiteral(" rest"));
    }
    // Any letter case of the digits, as people write them.
    qsizetype pos = 0;
    const Result<QString> anyCase = withCodePoints.readQuoted(u"\"\\u00E9\\u00e9\\u001A\\u001F\"", pos);
    ASSERT_TRUE(anyCase) << anyCase.error().message().toStdString();
    EXPECT_EQ(anyCase.value(), QStringLiteral("\u00e9\u00e9\x1a\x1f"));
}

TEST(BackslashEscape, ReadingRefusesWhatTheFormatDoesNotWrite) {
    const struct {
        const BackslashEscape* format;
        const char16_t* text;
        const char* reason;
    } cases[] = {
        {.format = &plain, .text = u"\"a\\tb\"", .reason = "unknown escape \\t in a string"},
        {.format = &plain, .text = u"\"\\u0041\"", .reason = "unknown escape \\u in a string"},
        // The characters just outside each range of digits.
        {.format = &withCodePoints, .text = u"\"\\u00/1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00:1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00@1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00G1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00`1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00g1\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u+041\"", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &withCodePoints, .text = u"\"\\u00", .reason = "a \\u escape needs four hexadecimal digits"},
        {.format = &plain, .text = u"\"open", .reason = "a string without its closing quote"},
        {.format = &plain, .text = u"\"open\\\"", .reason = "a string without its closing quote"},
        {.format = &plain, .text = u"\"ends in a backslash\\", .reason = "a string without its closing quote"},
    };
    for (const auto& c : cases) {
        // No length is passed, so the text ends at its first zero unit; a case in this table
        // cannot hold U+0000.
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        qsizetype pos = 0;
        const Result<QString> read = c.format->readQuoted(text, pos);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message().toStdString(), c.reason);
    }
}

} // namespace
