/*
 * Looks up a glob in the globs2 lists of the data folders and picks the match with the highest
 * weight. Nothing is cached, so each lookup reads the lists again, while stamps() describes the
 * same files without reading their content.
 */
#include "desktop/SystemMimeTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brenmoor::desktop {

namespace {
QString globsFile(const QString& dataDir) {
    return dataDir + QStringLiteral("/mime/globs2");
}
} // namespace

QString SystemMimeTypes::typeForGlob(const QString& glob) const {
    QString best;
    int bestWeight = -1;
    for (const QString& dir : m_dataDirs) {
        QFile file(globsFile(dir));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            if (raw.isEmpty() || raw.startsWith('#')) {
                continue;
            }
            // A line reads weight, type, pattern and optional flags, as in
            // "50:application/x-foo:*.foo:cs"; the flag cs makes the pattern case-sensitive.
            const QList<QByteArray> parts = raw.split(':');
            if (parts.size() < 3) {
                continue;
            }
            const QString pattern = QString::fromUtf8(parts[2]);
            const bool caseSensitive = parts.size() > 3 && parts[3].split(',').contains("cs");
            if (pattern.compare(glob, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) {
                continue;
            }
            const int weight = parts[0].toInt();
            // Only a greater weight replaces the match, so at equal weights the earlier folder
            // wins.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = QString::fromUtf8(parts[1]);
            }
        }
    }
    return best;
}

QStringList SystemMimeTypes::stamps() const {
    QStringList out;
    for (const QString& dir : m_dataDirs) {
        const QFileInfo globs(globsFile(dir));
        // A missing list adds no stamp, so one that appears later changes the result.
        if (globs.exists()) {
            out << globs.filePath() + QLatin1Char(' ') + QString::number(globs.size()) + QLatin1Char(' ') +
                       QString::number(globs.lastModified().toMSecsSinceEpoch());
        }
    }
    return out;
}

} // namespace brenmoor::desktop
