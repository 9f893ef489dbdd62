/*
 * Merges associations into the list file: the current bytes are parsed, edited in memory and
 * handed back only when a line changed. The steps sit in one callback that AtomicFile runs against
 * a snapshot of the file.
 */
#include "desktop/MimeAppsFile.h"

#include "core/AtomicFile.h"
#include "desktop/MimeAppsList.h"

#include <QDir>

namespace brenmoor::desktop {

using core::AtomicFile;

QString MimeAppsFile::path(const QString& configHome) {
    return configHome + QStringLiteral("/mimeapps.list");
}

core::Result<> MimeAppsFile::apply(const QString& path, const std::vector<Association>& associations,
                                   bool takeDefault) {
    if (associations.empty()) {
        return {};
    }
    // Builds a new list from the snapshot on each call and keeps nothing between calls, so running
    // it again on newer bytes is sound.
    auto edit = [&](const AtomicFile::Snapshot& current) {
        MimeAppsList list;
        if (const core::Result<> parsed = list.parse(current.bytes); !parsed) {
            return AtomicFile::Edit::fail(
                QStringLiteral("%1 cannot be read as a list of applications (%2) and was left as it is")
                    .arg(QDir::toNativeSeparators(path), parsed.error().message()));
        }
        for (const Association& a : associations) {
            // makeDefault puts its entry first, so of two associations for one type the later
            // becomes the default.
            if (takeDefault) {
                list.makeDefault(a.mimeType, a.desktopId);
            } else {
                list.addAssociation(a.mimeType, a.desktopId);
            }
        }
        return list.changed() ? AtomicFile::Edit::write(list.bytes()) : AtomicFile::Edit::keep();
    };
    if (const core::Result<bool> written = AtomicFile(path).update(edit, AtomicFile::Look::FirstWithoutLock);
        !written.ok()) {
        return written.error();
    }
    return {};
}

} // namespace brenmoor::desktop
