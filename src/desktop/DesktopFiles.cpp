/*
 * Brings files on disk in line with a map from path to bytes. writeAll walks the map in path order
 * and hands each file to writeIfChanged; removeStale deletes earlier paths that the map lacks.
 * Both stop at the first failure, and what was written or removed before it stays so.
 */
#include "desktop/DesktopFiles.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace brenmoor::desktop {

using core::AtomicFile;

core::Result<bool> DesktopFiles::writeIfChanged(const QString& path, const QByteArray& bytes) {
    return AtomicFile(path).update(
        [&bytes](const AtomicFile::Snapshot& current) {
            // Testing exists as well means a missing file is written even when the wanted bytes
            // are empty.
            return current.exists && current.bytes == bytes ? AtomicFile::Edit::keep() : AtomicFile::Edit::write(bytes);
        },
        AtomicFile::Look::FirstWithoutLock);
}

core::Result<QStringList> DesktopFiles::writeAll(const std::map<QString, QByteArray>& files) {
    QStringList written;
    for (const auto& [path, bytes] : files) {
        const core::Result<bool> result = writeIfChanged(path, bytes);
        if (!result.ok()) {
            return result.error();
        }
        if (result.value()) {
            written << path;
        }
    }
    return written;
}

core::Result<QStringList> DesktopFiles::removeStale(const QStringList& earlier,
                                                    const std::map<QString, QByteArray>& wanted,
                                                    const QStringList& folders) {
    QStringList removed;
    for (const QString& path : earlier) {
        // cleanPath resolves ".." first, so "/a/apps/../x" is judged as "/a/x" and is not under
        // "/a/apps".
        const bool ours = std::any_of(folders.cbegin(), folders.cend(),
                                      [&](const QString& folder) { return isUnder(QDir::cleanPath(path), folder); });
        if (!ours || wanted.count(path) != 0 || !QFileInfo::exists(path)) {
            continue;
        }
        if (!QFile::remove(path)) {
            return core::fail(QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path)));
        }
        removed << path;
    }
    return removed;
}

bool DesktopFiles::isUnder(const QString& path, const QString& folder) {
    // The added slash keeps "/a/apps2" from counting as inside "/a/apps"; folder must come without
    // a trailing slash.
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace brenmoor::desktop
