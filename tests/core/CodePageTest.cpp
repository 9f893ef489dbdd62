// Code pages: which page the environment names, what each page holds in both directions up to
// the ends of its byte range, and the exact reason for everything it refuses.

#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace codepage = brenmoor::core::codepage;
using brenmoor::core::Result;
using namespace std::literals;

namespace {

QString text(std::u16string_view units) {
    // The length is passed because some cases begin with U+0000, where a call without it would
    // stop and give an empty text. fromUtf16 takes a leading U+FEFF as a byte order mark, so a
    // case should not start with one.
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

QByteArray bytes(std::string_view chars) {
    // As with text(), the length keeps zero bytes: "\x00\x7f" stays two bytes long. The array
    // holds its own copy of the characters.
    return QByteArray(chars.data(), static_cast<qsizetype>(chars.size()));
}

// Bytes in a failure read as hex, not as text of an unknown page.
std::string hex(const QByteArray& b) {
    // For example, the bytes of "a\xe9" read as "61 e9".
    return b.toHex(' ').toStdString();
}

// Text in a trace as its UTF-16 units, since half a pair prints as "?".
std::string units(std::u16string_view text) {
    std::string out;
    for (const char16_t u : text) {
        // Padding to four digits keeps the units apart and aligned: "a" followed by half a pair
        // reads as "0061 d83d ", with a space after each unit.
        out += QString::number(u, 16).rightJustified(4, u'0').toStdString() + ' ';
    }
    return out;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Both variables as the test found them, put back afterwards.
class CodePageVariables : public testing::Test {
protected:
    static constexpr const char* Ansi = "BRENMOOR_ANSI_CP";
    static constexpr const char* Oem = "BRENMOOR_OEM_CP";

    // The environment belongs to the whole process, so a value left behind would reach later
    // tests. The destructor also runs when an ASSERT has ended the test body early.
    ~CodePageVariables() override {
        restore(Ansi, m_ansi);
        restore(Oem, m_oem);
    }

    // nullopt unsets the variable.
    static void set(const char* name, std::optional<const char*> value) {
        // An optional pointer keeps two cases apart: nullopt removes the variable, while "" asks
        // for an empty value.
        if (value) {
            qputenv(name, QByteArray(*value));
        } else {
            qunsetenv(name);
        }
    }

private:
    static std::optional<QByteArray> saved(const char* name) {
        // qgetenv alone gives an empty array both for an unset and for an empty variable, so the
        // check for being set decides whether restore() writes a value or removes the variable.
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }

    // These initialisers run while the fixture is constructed, before the test body can call
    // set(). Assigning them any later would save the test's own values instead.
    std::optional<QByteArray> m_ansi = saved(Ansi);
    std::optional<QByteArray> m_oem = saved(Oem);
};

TEST_F(CodePageVariables, EachVariableIsReadAsAPositiveNumber) {
    // Unset, empty and blank values all give the default, 65001, which is UTF-8. White space
    // around a number is ignored. 2147483647 is the largest 32-bit int, so one more gives -1 and
    // does not wrap around. 0x4E4 would be 1252 in hexadecimal, but only decimal digits count, so
    // it gives -1 too.
    const struct {
        std::optional<const char*> value;
        int page;
    } cases[] = {
        {.value = std::nullopt, .page = 65001},
        {.value = "", .page = 65001},
        {.value = " \t ", .page = 65001},
        {.value = "1252", .page = 1252},
        {.value = " 850\n", .page = 850},
        {.value = "1", .page = 1},
        {.value = "2147483647", .page = 2147483647},
        {.value = "0", .page = -1},
        {.value = "-1252", .page = -1},
        {.value = "2147483648", .page = -1},
        {.value = "1252x", .page = -1},
        {.value = "0x4E4", .page = -1},
        {.value = "utf8", .page = -1},
    };
    // Each row ties a variable to the function that must read it, so the same values run through
    // both functions.
    const struct {
        const char* read;
        const char* other;
        int (*page)();
    } variables[] = {{.read = Ansi, .other = Oem, .page = &codepage::ansi},
                     {.read = Oem, .other = Ansi, .page = &codepage::oem}};
    for (const auto& v : variables) {
        // The other variable holds a page of its own, so a mix-up shows.
        set(v.other, "437");
        // The value 437 is expected by no case, so a function that reads the wrong variable cannot
        // pass by chance. The variable changes between calls within one process, so the functions
        // must look at it on each call and not keep the first answer.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.read) + "=" + (c.value ? "\"" + std::string(*c.value) + "\"" : "(unset)"));
            set(v.read, c.value);
            EXPECT_EQ(v.page(), c.page);
        }
    }
}

// What a page holds is written as its bytes and read back as the same text.
TEST(CodePage, WhatAPageHoldsGoesBothWays) {
    // The sv suffix keeps the zero at the start of a literal, which a plain pointer would take as
    // the end. The UTF-8 rows sit where the length changes: U+07FF is the last character in two
    // bytes, df bf, and U+0800 the first in three, e0 a0 80. The same character differs by page:
    // U+00A0 is byte 0xa0 in 1252 but 0xff in 850.
    const struct {
        std::u16string_view text;
        int page;
        std::string_view bytes;
    } cases[] = {
        {.text = u""sv, .page = 1252, .bytes = ""sv},
        {.text = u"\0\x7f"sv, .page = 1252, .bytes = "\x00\x7f"sv},
        // The ends of the bytes above 0x7F, and those next to the undefined ones.
        {.text = u"\u20ac\u201a\u0152\u017d\u2018\u0153\u017e\u0178"sv,
         .page = 1252,
         .bytes = "\x80\x82\x8c\x8e\x91\x9c\x9e\x9f"sv},
        {.text = u"\u00a0\u00e9\u00ff"sv, .page = 1252, .bytes = "\xa0\xe9\xff"sv},
        {.text = u"\0\x7f\u00c7\u00e9\u25a0\u00a0"sv, .page = 850, .bytes = "\x00\x7f\x80\x82\xfe\xff"sv},
        {.text = u""sv, .page = 65001, .bytes = ""sv},
        {.text = u"\0\x7f\u0080\u07ff\u0800"sv, .page = 65001, .bytes = "\x00\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80"sv},
        // Next to the surrogates, the last of the BMP, the first and the last beyond it.
        {.text = u"\ud7ff\ue000\uffff"sv, .page = 65001, .bytes = "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"sv},
        {.text = u"a\U00010000\U0001f600\U0010ffffz"sv,
         .page = 65001,
         .bytes = "a\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbfz"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.page) + ": " + hex(bytes(c.bytes)));
        const Result<QByteArray> encoded = codepage::encode(text(c.text), c.page);
        // The operands after << are evaluated only when the assertion fails, so error() is asked
        // for only when there is an error. ASSERT, unlike EXPECT, then leaves the test before
        // value() is reached.
        ASSERT_TRUE(encoded) << utf8(encoded.error().message());
        EXPECT_EQ(hex(encoded.value()), hex(bytes(c.bytes)));
        // Decoding starts from the bytes in the table, not from the encoder's result, so that
        // matching mistakes in both directions cannot cancel out.
        const Result<QString> decoded = codepage::decode(bytes(c.bytes), c.page);
        ASSERT_TRUE(decoded) << utf8(decoded.error().message());
        EXPECT_EQ(decoded.value(), text(c.text));
    }
}

TEST(CodePage, EncodingNamesTheFirstCharacterThePageCannotHold) {
    const struct {
        std::u16string_view text;
        int page;
        std::string_view message;
    } cases[] = {
        // 1252 puts its own characters where Latin-1 has the C1 controls.
        {.text = u"\u0080"sv,
         .page = 1252,
         .message = "The character \"\u0080\" (U+0080) cannot be represented in code page 1252."sv},
        {.text = u"ab\u0081"sv,
         .page = 1252,
         .message = "The character \"\u0081\" (U+0081) cannot be represented in code page 1252."sv},
        {.text = u"\u009f"sv,
         .page = 1252,
         .message = "The character \"\u009f\" (U+009F) cannot be represented in code page 1252."sv},
        {.text = u"\u00ff\u0100"sv,
         .page = 1252,
         .message = "The character \"\u0100\" (U+0100) cannot be represented in code page 1252."sv},
        {.text = u"x\U0001f600\u0100"sv,
         .page = 1252,
         .message = "The character \"\U0001f600\" (U+1F600) cannot be represented in code page 1252."sv},
        {.text = u"\U0010ffff"sv,
         .page = 1252,
         .message = "The character \"\U0010ffff\" (U+10FFFF) cannot be represented in code page 1252."sv},
        {.text = u"\u00e9\u20ac"sv,
         .page = 850,
         .message = "The character \"\u20ac\" (U+20AC) cannot be represented in code page 850."sv},
        // Half of a surrogate pair is no character of any page, and never becomes a "?".
        {.text = u"\xd800"sv, .page = 65001, .message = "The text holds an unpaired surrogate U+D800."sv},
        {.text = u"\xdfff"sv, .page = 65001, .message = "The text holds an unpaired surrogate U+DFFF."sv},
        {.text = u"a\xd83d"sv, .page = 65001, .message = "The text holds an unpaired surrogate U+D83D."sv},
        {.text = u"\xde00\xd83d"sv, .page = 65001, .message = "The text holds an unpaired surrogate U+DE00."sv},
        {.text = u"\xd83d\xd83d\xde00"sv, .page = 65001, .message = "The text holds an unpaired surrogate U+D83D."sv},
        {.text = u"a\xd800z"sv, .page = 1252, .message = "The text holds an unpaired surrogate U+D800."sv},
        {.text = u"\xdfff"sv, .page = 850, .message = "The text holds an unpaired surrogate U+DFFF."sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.page) + ": " + units(c.text));
        const Result<QByteArray> encoded = codepage::encode(text(c.text), c.page);
        // Here the operand is the unwanted result: if encoding succeeds after all, its bytes are
        // shown as hex.
        ASSERT_FALSE(encoded) << hex(encoded.value());
        EXPECT_EQ(utf8(encoded.error().message()), c.message);
    }
}

TEST(CodePage, DecodingRefusesBytesThePageDoesNotDefine) {
    // Offsets count bytes from zero, and the first bad place is reported: in ff 9d 81 the 0xff is
    // defined, so 0x9D at 1 is named and 0x81 is not. For UTF-8 the offset is where the bad
    // sequence starts, not where it breaks off: e2 82 ac is complete, so the cut e2 82 after it
    // gives 3, not 5.
    const struct {
        std::string_view bytes;
        int page;
        std::string_view message;
    } cases[] = {
        {.bytes = "\x81"sv, .page = 1252, .message = "The byte 0x81 at offset 0 is not defined in code page 1252."sv},
        {.bytes = "\x80\x8d"sv,
         .page = 1252,
         .message = "The byte 0x8D at offset 1 is not defined in code page 1252."sv},
        {.bytes = "ab\x8f"sv, .page = 1252, .message = "The byte 0x8F at offset 2 is not defined in code page 1252."sv},
        {.bytes = "\x90"sv, .page = 1252, .message = "The byte 0x90 at offset 0 is not defined in code page 1252."sv},
        {.bytes = "\xff\x9d\x81"sv,
         .page = 1252,
         .message = "The byte 0x9D at offset 1 is not defined in code page 1252."sv},
        // UTF-8: a lone continuation byte, bytes that never start one, overlong forms, the
        // surrogates, past U+10FFFF, and a sequence cut off at the end.
        {.bytes = "\x80"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "a\xc0\x80"sv, .page = 65001, .message = "The bytes at offset 1 are not valid UTF-8."sv},
        {.bytes = "\xc1\xbf"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "\xe0\x80\x80"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "ab\xed\xa0\x80"sv, .page = 65001, .message = "The bytes at offset 2 are not valid UTF-8."sv},
        {.bytes = "\xed\xbf\xbf"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "\xf4\x90\x80\x80"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "\xf5\x80\x80\x80"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "\xff"sv, .page = 65001, .message = "The bytes at offset 0 are not valid UTF-8."sv},
        {.bytes = "\xe2\x82\xac\xe2\x82"sv, .page = 65001, .message = "The bytes at offset 3 are not valid UTF-8."sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.page) + ": " + hex(bytes(c.bytes)));
        const Result<QString> decoded = codepage::decode(bytes(c.bytes), c.page);
        // A success would hold text, so it is shown as UTF-8 and not as hex.
        ASSERT_FALSE(decoded) << utf8(decoded.value());
        EXPECT_EQ(utf8(decoded.error().message()), c.message);
    }
}

// The character-to-OEM conversion: read with one page, written with the other.
TEST(CodePage, ConvertReadsWithOnePageAndWritesWithTheOther) {
    // A row with ok = false holds the expected message in converted instead of bytes. The bytes
    // pass through Unicode: 0xe9 is U+00E9 in 1252, and that is 0x82 in 850. A failure may come
    // from either side: 0x81 cannot be read with 1252, while 0x80 is read as U+20AC but cannot be
    // written in 850.
    const struct {
        std::string_view bytes;
        int from;
        int to;
        std::string_view converted; // or the message
        bool ok = true;
    } cases[] = {
        {.bytes = "a\xe9\xff"sv, .from = 1252, .to = 850, .converted = "a\x82\x98"sv},
        {.bytes = "\x80\xc7"sv, .from = 850, .to = 1252, .converted = "\xc7\xc3"sv},
        {.bytes = "\x80\x9f"sv, .from = 1252, .to = 65001, .converted = "\xe2\x82\xac\xc5\xb8"sv},
        {.bytes = "\xe2\x82\xac"sv, .from = 65001, .to = 1252, .converted = "\x80"sv},
        {.bytes = "\x80"sv,
         .from = 1252,
         .to = 850,
         .converted = "The character \"\u20ac\" (U+20AC) cannot be represented in code page 850."sv,
         .ok = false},
        {.bytes = "a\x81"sv,
         .from = 1252,
         .to = 850,
         .converted = "The byte 0x81 at offset 1 is not defined in code page 1252."sv,
         .ok = false},
        {.bytes = "\xc3"sv,
         .from = 65001,
         .to = 1252,
         .converted = "The bytes at offset 0 are not valid UTF-8."sv,
         .ok = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + ": " + hex(bytes(c.bytes)));
        const Result<QByteArray> converted = codepage::convert(bytes(c.bytes), c.from, c.to);
        // ok() must match before the branch below, since value() is read for a success and error()
        // for a failure. The conditional picks whichever one the result holds for the trace.
        ASSERT_EQ(converted.ok(), c.ok) << (converted ? hex(converted.value()) : utf8(converted.error().message()));
        if (c.ok) {
            EXPECT_EQ(hex(converted.value()), hex(bytes(c.converted)));
        } else {
            // The message is compared whole, so convert() must pass on the same wording that
            // encode() and decode() give.
            EXPECT_EQ(utf8(converted.error().message()), c.converted);
        }
    }
}

// -1 is what a variable that is not a number gives; 0 is no page either; 1 is a number but
// no page this system knows.
TEST(CodePage, APageThatIsNoneIsRefusedEveryWay) {
    // Pages below 1 get the same message in both directions. A positive page that the system does
    // not know gets a message naming the direction that was tried, hence two expected texts for
    // each row.
    const struct {
        int page;
        std::string_view encoding;
        std::string_view decoding;
    } cases[] = {
        {.page = -1,
         .encoding = "The code page setting is not a number."sv,
         .decoding = "The code page setting is not a number."sv},
        {.page = 0,
         .encoding = "The code page setting is not a number."sv,
         .decoding = "The code page setting is not a number."sv},
        {.page = 1,
         .encoding = "Conversion from UTF-8 to CP1 is not supported."sv,
         .decoding = "Conversion from CP1 to UTF-8 is not supported."sv},
        {.page = 12345,
         .encoding = "Conversion from UTF-8 to CP12345 is not supported."sv,
         .decoding = "Conversion from CP12345 to UTF-8 is not supported."sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.page));
        // The letter "a" is plain ASCII, so the page is the only thing that can be refused.
        const Result<QByteArray> encoded = codepage::encode(QStringLiteral("a"), c.page);
        ASSERT_FALSE(encoded);
        EXPECT_EQ(utf8(encoded.error().message()), c.encoding);
        const Result<QString> decoded = codepage::decode("a", c.page);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(utf8(decoded.error().message()), c.decoding);
        // With the unknown page as the source, reading fails first, so the decoding message is
        // expected; 850 is a page the tests above convert with.
        const Result<QByteArray> from = codepage::convert("a", c.page, 850);
        ASSERT_FALSE(from);
        EXPECT_EQ(utf8(from.error().message()), c.decoding);
        // With the page as the target, "a" is readable in 850, so the failure must come from
        // writing and carry the encoding message.
        const Result<QByteArray> to = codepage::convert("a", 850, c.page);
        ASSERT_FALSE(to);
        EXPECT_EQ(utf8(to.error().message()), c.encoding);
    }
}

} // namespace
