#pragma once
// The label's rule for a path that starts with a drive ("C:"), written out step by step
// the way a person reads it, to hold the shortener to: nothing here comes from its code.

#include <QString>
#include <QStringList>

#include <functional>

namespace brenmoor::fuzz {

inline bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && text.at(1) == u':' &&
           ((text.at(0) >= u'A' && text.at(0) <= u'Z') || (text.at(0) >= u'a' && text.at(0) <= u'z'));
}

// text starts with a drive. Call its parts what lies between backslashes after "X:": the
// first part (empty in "C:\..."), the folders, and the name last.
inline QString plainDriveShortening(const QString& text, int maxWidth,
                                    const std::function<int(const QString&)>& width) {
    // 1. A text that fits is shown whole.
    if (width(text) <= maxWidth) {
        return text;
    }
    // 2. So is one without a backslash: there is nothing to drop.
    const QString drive = text.left(2);
    const QStringList parts = text.mid(2).split(u'\\');
    if (parts.size() == 1) {
        return text;
    }
    // 3. Drop the folders one at a time from the left (an empty folder name is a folder
    //    too), showing "\..." right after the drive, until the text fits.
    const QString first = parts.front();
    const QString name = parts.back();
    for (qsizetype dropped = 1; dropped < parts.size() - 1; ++dropped) {
        const QString shown = drive + QStringLiteral("\\...") + first + u'\\' + parts.mid(dropped + 1).join(u'\\');
        if (width(shown) <= maxWidth) {
            return shown;
        }
    }
    // 4. With every folder gone: the drive, "\...\", then the first part and the name run together.
    return drive + QStringLiteral("\\...\\") + first + name;
}

// The label shows control characters by their symbols, so that a path stays on its one line:
// U+0000 to U+001F as U+2400 to U+241F, DEL as U+2421, the line and paragraph separators as
// U+2424. The shortening steps then work on that text.
inline QString plainVisible(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20) {
            shown += QChar(char16_t(0x2400 + c.unicode()));
        } else if (c.unicode() == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if (c.unicode() == 0x2028 || c.unicode() == 0x2029) {
            shown += QChar(char16_t(0x2424));
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace brenmoor::fuzz
