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

// The texts the steps try, in order, once the whole text is too wide: the first that fits
// is shown, or the last when none does. None when there is no folder to drop (the text is
// then shown whole however wide it is).
//
// A text that starts with a drive: call its parts what lies between backslashes after "X:":
// the first part (empty in "C:\..."), the folders, and the name last.
inline QStringList plainDriveSteps(const QString& text) {
    // 1. A text without a backslash has nothing to drop.
    const QString drive = text.left(2);
    const QStringList parts = text.mid(2).split(u'\\');
    if (parts.size() == 1) {
        return {};
    }
    // 2. Drop the folders one at a time from the left (an empty folder name is a folder
    //    too), showing "\..." right after the drive.
    const QString first = parts.front();
    const QString name = parts.back();
    QStringList steps;
    for (qsizetype dropped = 1; dropped < parts.size() - 1; ++dropped) {
        steps.append(drive + QStringLiteral("\\...") + first + u'\\' + parts.mid(dropped + 1).join(u'\\'));
    }
    // 3. With every folder gone: the drive, "\...\", then the first part and the name run together.
    steps.append(drive + QStringLiteral("\\...\\") + first + name);
    return steps;
}

// Any other text: a root that stays (or none), then folders and the name between separators.
inline QStringList plainStepsWithoutDrive(const QString& text) {
    // 1. The root and the separator:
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
            return {};
        }
    } else if (text.startsWith(u'/')) {
        root = QStringLiteral("/");
    } else if (text.startsWith(u'\\')) {
        root = QStringLiteral("\\");
        separator = u'\\';
    } else if (text.contains(u'\\')) {
        separator = u'\\';
    }
    // 2. What follows the root: folders, then the name (empty after a final separator).
    const QStringList parts = text.mid(root.size()).split(separator);
    // 3. Drop the folders one at a time from the left, showing "..." where they stood, until
    //    only the name is left.
    QStringList steps;
    for (qsizetype dropped = 1; dropped < parts.size(); ++dropped) {
        steps.append(root + QStringLiteral("...") + separator + parts.mid(dropped).join(separator));
    }
    return steps;
}

inline QStringList plainSteps(const QString& text) {
    return startsWithDrive(text) ? plainDriveSteps(text) : plainStepsWithoutDrive(text);
}

// What the label shows for any text: the text when it fits or has no folder to drop, else
// the first step that fits, else the last.
inline QString plainShortening(const QString& text, int maxWidth, const PlainWidth& width) {
    const QStringList steps = plainSteps(text);
    if (width(text) <= maxWidth || steps.isEmpty()) {
        return text;
    }
    for (const QString& step : steps) {
        if (width(step) <= maxWidth) {
            return step;
        }
    }
    return steps.last();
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
