#pragma once
// The path label's shortening rule written out step by step, the way a person reads it, to
// hold the shortener to (in its unit test and in the fuzz targets): nothing here comes from
// its code.

#include <QString>
#include <QStringList>

#include <functional>

namespace brenmoor::test {

using PlainWidth = std::function<int(const QString&)>;

inline bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && text.at(1) == u':' &&
           ((text.at(0) >= u'A' && text.at(0) <= u'Z') || (text.at(0) >= u'a' && text.at(0) <= u'z'));
}

// text starts with a drive. Call its parts what lies between backslashes after "X:": the
// first part (empty in "C:\..."), the folders, and the name last.
inline QString plainDriveShortening(const QString& text, int maxWidth, const PlainWidth& width) {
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

// Any other text: a root that stays (or none), then folders and the name between separators.
inline QString plainShorteningWithoutDrive(const QString& text, int maxWidth, const PlainWidth& width) {
    // 1. A text that fits is shown whole.
    if (width(text) <= maxWidth) {
        return text;
    }
    // 2. The root and the separator:
    //    "\\server\share\..." - the text up to and with its fourth backslash, "\" (without
    //                         a fourth backslash there is no folder to drop);
    //    "/..."               - "/", "/" (a backslash there is part of a name);
    //    "\..."               - "\", "\";
    //    anything else        - no root; "\" when the text holds one, otherwise "/".
    QString root;
    QChar separator = u'/';
    if (text.startsWith(QStringLiteral("\\\\"))) {
        separator = u'\\';
        int seen = 0;
        for (qsizetype i = 0; i < text.size() && seen < 4; ++i) {
            if (text.at(i) == u'\\') {
                ++seen;
                root = text.left(i + 1);
            }
        }
        if (seen < 4) {
            return text;
        }
    } else if (text.startsWith(u'/')) {
        root = QStringLiteral("/");
    } else if (text.startsWith(u'\\')) {
        root = QStringLiteral("\\");
        separator = u'\\';
    } else if (text.contains(u'\\')) {
        separator = u'\\';
    }
    // 3. What follows the root: folders, then the name (empty after a final separator). Without
    //    a folder there is nothing to drop.
    const QStringList parts = text.mid(root.size()).split(separator);
    if (parts.size() == 1) {
        return text;
    }
    // 4. Drop the folders one at a time from the left, showing "..." where they stood, until
    //    the text fits or only the name is left.
    QString shown;
    for (qsizetype dropped = 1; dropped < parts.size(); ++dropped) {
        shown = root + QStringLiteral("...") + separator + parts.mid(dropped).join(separator);
        if (width(shown) <= maxWidth) {
            break;
        }
    }
    return shown;
}

// What the label shows for any text.
inline QString plainShortening(const QString& text, int maxWidth, const PlainWidth& width) {
    return startsWithDrive(text) ? plainDriveShortening(text, maxWidth, width)
                                 : plainShorteningWithoutDrive(text, maxWidth, width);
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

} // namespace brenmoor::test
