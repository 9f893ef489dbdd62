#pragma once
// The backslash escapes of a text file format (the registry's .reg text, desktop entries, the
// engine's configuration), one table serving both directions: a backslash is "\\", each
// character the format lists is a backslash and its letter, and the rest stands as it is.
// A format may also write chosen characters as "\uXXXX" and then reads that escape back.

#include "core/Result.h"

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <utility>
#include <vector>

namespace brenmoor::core {

class BackslashEscape {
public:
    // A character and the letter that follows the backslash in its escape, such as '\n' and 'n'.
    using Escapes = std::initializer_list<std::pair<char16_t, char16_t>>;
    // Whether the character at text[i] is written as "\uXXXX".
    using CodePointRule = bool (*)(const QString& text, qsizetype i);

    explicit BackslashEscape(Escapes escapes, CodePointRule asCodePoint = nullptr);

    // Appends text to out with the format's escapes.
    void append(QString& out, const QString& text) const;

    // Reads the quoted text that starts at text[pos] == '"', undoing what append() writes
    // (a quote inside is one of the escapes); pos ends just past the closing quote. Fails
    // with the reason for an escape the format does not have or a missing closing quote.
    Result<QString> readQuoted(QStringView text, qsizetype& pos) const;

private:
    std::vector<std::pair<char16_t, char16_t>> m_escapes;
    CodePointRule m_asCodePoint = nullptr;
};

} // namespace brenmoor::core
