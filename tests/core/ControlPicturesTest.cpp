// ControlPictures: each character that would break or blank a line becomes its picture, in
// its place; the characters on either side of each range stay as they are.

#include "core/ControlPictures.h"

#include <gtest/gtest.h>

#include <string_view>

namespace controlpictures = brenmoor::core::controlpictures;
using namespace std::literals;

namespace {

QString text(std::u16string_view units) {
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

TEST(ControlPictures, ShowsEachControlCharacterAsItsPicture) {
    const struct {
        std::u16string_view text;
        std::u16string_view shown;
    } cases[] = {
        {.text = u""sv, .shown = u""sv},
        // C0: U+0000..U+001F are U+2400..U+241F; the space after them stays.
        {.text = u"\0"sv, .shown = u"\u2400"sv},
        {.text = u"\x01"sv, .shown = u"\u2401"sv},
        {.text = u"\x1f"sv, .shown = u"\u241f"sv},
        {.text = u"\x20"sv, .shown = u"\x20"sv},
        // DEL has its own picture; the characters either side of it stay.
        {.text = u"\x7e"sv, .shown = u"\x7e"sv},
        {.text = u"\x7f"sv, .shown = u"\u2421"sv},
        {.text = u"\x80\x85\x9f\xa0"sv, .shown = u"\x80\x85\x9f\xa0"sv},
        // The line and paragraph separators both show as the newline symbol; their
        // neighbours stay.
        {.text = u"\u2027"sv, .shown = u"\u2027"sv},
        {.text = u"\u2028"sv, .shown = u"\u2424"sv},
        {.text = u"\u2029"sv, .shown = u"\u2424"sv},
        {.text = u"\u202a"sv, .shown = u"\u202a"sv},
        // A picture already there, and a character beyond the BMP, stay.
        {.text = u"\u2400\u2421\U0001f600"sv, .shown = u"\u2400\u2421\U0001f600"sv},
        // In a line, each in its own place and the rest untouched.
        {.text = u"a\tb\r\nc\x1b[0m\x7f\u2028d"sv, .shown = u"a\u2409b\u240d\u240ac\u241b[0m\u2421\u2424d"sv},
    };
    for (const auto& c : cases) {
        const QString input = text(c.text);
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(controlpictures::shown(input), text(c.shown));
    }
}

} // namespace
