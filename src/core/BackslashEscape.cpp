#include "core/BackslashEscape.h"

#include <algorithm>

namespace brenmoor::core {

namespace {

// The value of an ASCII hexadecimal digit, or -1.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

} // namespace

BackslashEscape::BackslashEscape(Escapes escapes, CodePointRule asCodePoint) : m_asCodePoint(asCodePoint) {
    m_escapes.emplace_back(u'\\', u'\\');
    m_escapes.insert(m_escapes.end(), escapes.begin(), escapes.end());
}

void BackslashEscape::append(QString& out, const QString& text) const {
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const auto escape =
            std::find_if(m_escapes.begin(), m_escapes.end(), [c](const auto& e) { return e.first == c; });
        if (escape != m_escapes.end()) {
            out += u'\\';
            out += QChar(escape->second);
        } else if (m_asCodePoint != nullptr && m_asCodePoint(text, i)) {
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        } else {
            out += QChar(c);
        }
    }
}

Result<QString> BackslashEscape::readQuoted(QStringView text, qsizetype& pos) const {
    QString out;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c == u'"') {
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has no letter to read, so it ends as a missing closing
        // quote.
        if (pos >= text.size()) {
            break;
        }
        const char16_t letter = text.at(pos++).unicode();
        const auto escape =
            std::find_if(m_escapes.begin(), m_escapes.end(), [letter](const auto& e) { return e.second == letter; });
        if (escape != m_escapes.end()) {
            out += QChar(escape->first);
        } else if (letter == u'u' && m_asCodePoint != nullptr) {
            char16_t code = 0;
            for (int n = 0; n < 4; ++n, ++pos) {
                const int digit = pos < text.size() ? hexValue(text.at(pos).unicode()) : -1;
                if (digit < 0) {
                    return fail(QStringLiteral("a \\u escape needs four hexadecimal digits"));
                }
                // Four digits cannot overflow 16 bits; "00e9" runs 0, 0, 14, 14 * 16 + 9 = 233.
                code = static_cast<char16_t>(code * 16 + digit);
            }
            out += QChar(code);
        } else {
            return fail(QStringLiteral("unknown escape \\%1 in a string").arg(QChar(letter)));
        }
    }
    return fail(QStringLiteral("a string without its closing quote"));
}

} // namespace brenmoor::core
