#include "core/PathShortener.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace brenmoor::core::pathshortener {

namespace {

const QString ellipsis = QStringLiteral("...");

bool startsWithDrive(const QString& text) {
    return text.size() >= 2 && text.at(1) == u':' &&
           ((text.at(0) >= u'A' && text.at(0) <= u'Z') || (text.at(0) >= u'a' && text.at(0) <= u'z'));
}

// Inserting past the end appends; QString::insert would pad with blanks instead.
void insertAt(QString& s, qsizetype index, const QString& what) {
    if (index >= s.size()) {
        s.append(what);
    } else {
        s.insert(index, what);
    }
}

// The first k in [first, last) for which fits(k) holds, or last when none does. Each later
// candidate holds fewer characters, so once one fits every later one does: the search
// gallops, then halves. A path of 64 KiB is measured a few dozen times, not once for each of
// its thousands of folders (which kept the window from opening for minutes). Shaping can make
// a shorter text wider (a mark that loses its base is drawn on its own); there the search may
// land on a later candidate than the first that fits.
qsizetype firstFitting(qsizetype first, qsizetype last, const std::function<bool(qsizetype)>& fits) {
    qsizetype lo = first; // every k before lo is too wide
    qsizetype hi = last;
    for (qsizetype step = 1; lo < last; step *= 2) {
        const qsizetype probe = std::min(last - 1, lo + step - 1);
        if (fits(probe)) {
            hi = probe;
            break;
        }
        lo = probe + 1;
    }
    if (lo >= last) {
        return last;
    }
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// Step k of the classic rule cuts the first k backslash-led pieces after the drive, so the
// text shown after step k is the drive, then the text from the k-th backslash on; the
// placeholder "\..." then goes behind the drive. What is measured is that shown text (a font
// need not give the same width to the same characters in another order). The quirks of this rule (an empty folder
// name costs a step, a drive and name alone still gain "\...", a drive without a backslash
// stays whole) are kept on purpose: drive paths must look the same as they always have.
QString shortenDrivePath(const QString& text, int maxWidth, const WidthMeasure& width) {
    const QString placeholder = QStringLiteral("\\...");
    QList<qsizetype> backslashes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            backslashes.append(i);
        }
    }
    if (backslashes.isEmpty()) {
        return text;
    }
    const QString drive = text.left(backslashes.first());
    const auto afterStep = [&](qsizetype k) { return drive + text.mid(backslashes[k]); };
    const auto shownAfter = [&](qsizetype k) {
        QString shown = afterStep(k);
        insertAt(shown, 2, placeholder);
        return shown;
    };
    const qsizetype steps = backslashes.size();
    const qsizetype k = firstFitting(1, steps, [&](qsizetype step) { return width(shownAfter(step)) <= maxWidth; });
    QString s;
    if (k < steps) {
        s = afterStep(k);
    } else {
        // Only the name is left between the drive and the placeholder.
        s = drive + text.mid(backslashes.last() + 1);
        insertAt(s, 2, QStringLiteral("\\"));
    }
    insertAt(s, 2, placeholder);
    return s;
}

QString shortenOtherPath(const QString& text, int maxWidth, const WidthMeasure& width) {
    QString head; // what stays in front of "...": the root and its separator
    QString rest; // the folders and the name, separated by sep
    QChar sep;
    if (text.startsWith(u'/')) {
        sep = u'/';
        head = sep;
        rest = text.mid(1);
    } else if (text.startsWith(QStringLiteral("\\\\"))) {
        // \\server\share is the root; without both parts there is no folder to drop.
        sep = u'\\';
        const qsizetype serverEnd = text.indexOf(sep, 2);
        const qsizetype shareEnd = serverEnd < 0 ? -1 : text.indexOf(sep, serverEnd + 1);
        if (shareEnd < 0) {
            return text;
        }
        head = text.left(shareEnd + 1);
        rest = text.mid(shareEnd + 1);
    } else if (text.startsWith(u'\\')) {
        sep = u'\\';
        head = sep;
        rest = text.mid(1);
    } else {
        sep = text.contains(u'\\') ? u'\\' : u'/';
        rest = text;
    }

    // The last part is the name (empty for a trailing separator); the others are folders.
    // Candidate d drops the first d folders: the root, "...", and the rest after the d-th
    // separator.
    QList<qsizetype> separators;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == sep) {
            separators.append(i);
        }
    }
    const qsizetype folders = separators.size();
    if (folders == 0) {
        return text;
    }
    const auto candidate = [&](qsizetype dropped) { return head + ellipsis + rest.mid(separators[dropped - 1]); };
    const qsizetype dropped =
        firstFitting(1, folders + 1, [&](qsizetype d) { return width(candidate(d)) <= maxWidth; });
    return candidate(std::min(dropped, folders));
}

} // namespace

QString shorten(const QString& text, int maxWidth, const WidthMeasure& width) {
    if (width(text) <= maxWidth) {
        return text;
    }
    return startsWithDrive(text) ? shortenDrivePath(text, maxWidth, width) : shortenOtherPath(text, maxWidth, width);
}

} // namespace brenmoor::core::pathshortener
