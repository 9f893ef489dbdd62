/*
 * Derives the names of desktop entries, MIME types and icons from type keys, extensions and MIME
 * types. Only nextDesktopId depends on earlier calls: it remembers each ID it gave out, so one
 * object has to serve a whole plan for the IDs to differ.
 */
#include "desktop/DesktopNames.h"

namespace brenmoor::desktop {

namespace {

// Runs of other characters become one dash, with none at either end: ".My File_1" gives
// "my-file-1". Text with no a-z or 0-9 gives "type", so different texts can share a slug.
QString slug(const QString& text) {
    QString out;
    for (const QChar c : text.toLower()) {
        const bool plain =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain) {
            out += c;
        } else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
        }
    }
    while (out.endsWith(QLatin1Char('-'))) {
        out.chop(1);
    }
    return out.isEmpty() ? QStringLiteral("type") : out;
}

} // namespace

QString DesktopNames::nextDesktopId(bool isSelf, const QString& typeKey) {
    QString id;
    if (isSelf && !m_ownTaken) {
        id = ownDesktopId();
        m_ownTaken = true;
    } else {
        const QString base = QStringLiteral("brenmoor-") + slug(typeKey);
        QString candidate = base;
        // Counting starts at 2: a second ".gdb" command gets "brenmoor-gdb-2.desktop".
        for (int n = 2; m_taken.count(candidate + QStringLiteral(".desktop")) != 0; ++n) {
            candidate = base + QLatin1Char('-') + QString::number(n);
        }
        id = candidate + QStringLiteral(".desktop");
    }
    m_taken.insert(id);
    return id;
}

QString DesktopNames::ownMimeType(const QString& extension) {
    return QStringLiteral("application/x-brenmoor-") + slug(extension);
}

QString DesktopNames::iconName(const QString& mimeType) {
    return QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString DesktopNames::ownDesktopId() {
    return QStringLiteral("brenmoor.desktop");
}

QString DesktopNames::ownIconName() {
    return QStringLiteral("brenmoor");
}

} // namespace brenmoor::desktop
