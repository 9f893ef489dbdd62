#include "core/BackslashEscape.h"

namespace brenmoor::core {

void BackslashEscape::append(QString& out, const QString& text, Escapes escapes,
                             const std::function<bool(const QString&, qsizetype)>& asCodePoint) {
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
            continue;
        }
        bool done = false;
        for (const auto& [plain, letter] : escapes) {
            if (c.unicode() == plain) {
                out += QLatin1Char('\\');
                out += QChar(letter);
                done = true;
                break;
            }
        }
        if (done) {
            continue;
        }
        if (asCodePoint && asCodePoint(text, i)) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
}

} // namespace brenmoor::core
