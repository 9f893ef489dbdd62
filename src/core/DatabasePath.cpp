#include "core/DatabasePath.h"

#include <QStringList>

namespace brenmoor::core::databasepath {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

bool isKeptAsGiven(QStringView path) {
    if (path.startsWith(u'/') || path.startsWith(u"\\\\")) {
        return true;
    }
    if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == QLatin1Char(':') && isSeparator(path[2])) {
        return true;
    }
    for (qsizetype i = 0; i < path.size() && !isSeparator(path[i]); ++i) {
        if (path[i] == QLatin1Char(':')) {
            // Characters, not UTF-16 units: one character outside the BMP is no server name.
            return path.first(i).toUcs4().size() >= 2;
        }
    }
    return false;
}

QString resolved(const QString& path, const QString& currentFolder) {
    if (path.isEmpty() || isKeptAsGiven(path)) {
        return path;
    }
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (!part.isEmpty() && part != QLatin1String(".")) {
            parts << part;
        }
    }
    QString base = currentFolder;
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base + parts.join(QLatin1Char('/'));
}

} // namespace brenmoor::core::databasepath
