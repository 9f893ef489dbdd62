// The path shortener with a width of its own per character (from the input): a text that
// fits comes back whole, a shortened one fits unless nothing shorter exists, and every path
// is shortened exactly as the plain steps in tests/support/PlainShortening.h say.

#include "FuzzCheck.h"
#include "PlainShortening.h"
#include "core/PathShortener.h"

#include <climits>

namespace pathshortener = brenmoor::core::pathshortener;
using brenmoor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the width in characters of 8 pixels, the next 8 the pixels of the
    // characters (by their code modulo 8), the rest the text.
    if (size < 9) {
        return 0;
    }
    const int maxWidth = data[0] * 8;
    int pixels[8];
    for (int i = 0; i < 8; ++i) {
        pixels[i] = data[1 + i] % 16;
    }
    const QString text = QString::fromUtf8(brenmoor::fuzz::bytesOf(data + 9, size - 9));
    const pathshortener::WidthMeasure width = [&pixels](const QString& s) {
        int w = 0;
        for (const QChar c : s) {
            w += pixels[c.unicode() % 8];
        }
        return w;
    };

    const QString shown = pathshortener::shorten(text, maxWidth, width);
    if (width(text) <= maxWidth) {
        require(shown == text, "a text that fits comes back whole");
    }
    require(width(shown) <= maxWidth || shown == pathshortener::shorten(text, INT_MIN, width),
            "a shortened text fits unless nothing shorter exists");
    brenmoor::fuzz::requireEqual(shown, brenmoor::test::plainShortening(text, maxWidth, width),
                                 "a path is shortened by the plain steps");
    return 0;
}
