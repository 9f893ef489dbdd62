#include "core/PathShortener.h"

#include <QStringList>

namespace brenmoor::core {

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

} // namespace

QString PathShortener::shorten(const QString& text, int maxWidth, const WidthMeasure& width) {
    if (width(text) <= maxWidth) {
        return text;
    }
    return startsWithDrive(text) ? shortenDrivePath(text, maxWidth, width) : shortenOtherPath(text, maxWidth, width);
}

// The working copy carries a trailing "\..." placeholder, so that it holds exactly the
// characters of the result while folders are cut from the left; what is measured is the
// result itself, the placeholder moved behind the drive (a font need not give the same width
// to the same characters in another order). The quirks of this rule (an empty folder name
// costs a pass, a drive and name alone still gain "\...", a drive without a backslash stays
// whole) are kept on purpose: drive paths must look the same as they always have.
QString PathShortener::shortenDrivePath(const QString& text, int maxWidth, const WidthMeasure& width) {
    if (!text.contains(u'\\')) {
        return text;
    }
    const QString placeholder = QStringLiteral("\\...");
    QString s = text + placeholder;
    const auto shown = [&s, &placeholder] {
        QString out = s.chopped(placeholder.size());
        insertAt(out, 2, placeholder);
        return out;
    };
    // The text as it is did not fit: the first folder goes before anything is measured.
    do {
        const qsizetype p = s.indexOf(u'\\');
        s.remove(p, 1);
        const qsizetype q = s.indexOf(u'\\'); // at p when the folder's name is empty
        if (q == s.size() - placeholder.size()) {
            // Only the name is left between the drive and the placeholder.
            s.chop(placeholder.size());
            insertAt(s, 2, QStringLiteral("\\"));
            insertAt(s, 2, placeholder);
            return s;
        }
        s.remove(p, q - p);
    } while (width(shown()) > maxWidth);
    return shown();
}

QString PathShortener::shortenOtherPath(const QString& text, int maxWidth, const WidthMeasure& width) {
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
    const QStringList parts = rest.split(sep);
    const qsizetype folders = parts.size() - 1;
    if (folders <= 0) {
        return text;
    }
    QString candidate;
    for (qsizetype dropped = 1; dropped <= folders; ++dropped) {
        candidate = head + ellipsis + sep + parts.mid(dropped).join(sep);
        if (width(candidate) <= maxWidth) {
            break;
        }
    }
    return candidate;
}

} // namespace brenmoor::core
