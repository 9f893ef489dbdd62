#pragma once
// Writes text with the backslash escapes of a text file format (the registry's .reg text,
// desktop entries, the engine's configuration): a backslash becomes "\\", each character
// the format lists becomes a backslash and its letter, and the rest passes unchanged.

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

namespace brenmoor::core {

class BackslashEscape {
public:
    // A character and the letter that follows the backslash in its escape, such as '\n' and 'n'.
    using Escapes = std::initializer_list<std::pair<char16_t, char16_t>>;

    // Appends text to out. A character that none of escapes names and for which
    // asCodePoint(text, its index) holds is written as "\uXXXX".
    static void append(QString& out, const QString& text, Escapes escapes,
                       const std::function<bool(const QString&, qsizetype)>& asCodePoint = {});
};

} // namespace brenmoor::core
