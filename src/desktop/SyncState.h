#pragma once
// The record of what the last sync brought to the desktop (<data home>/brenmoor/desktop-sync):
// a fingerprint of everything the sync depended on, the files it wrote and the associations.

#include "desktop/Association.h"
#include "desktop/DesktopPlan.h"
#include "desktop/FileType.h"
#include "desktop/SystemMimeTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brenmoor::desktop {

class SyncState {
public:
    QByteArray fingerprint;
    QStringList files;
    std::vector<Association> associations;

    static QString path(const QString& dataHome);

    // Nothing when there is no record, or one of another version.
    static std::optional<SyncState> read(const QString& path);
    // The record in a file's bytes; nothing when they hold none of this version.
    static std::optional<SyncState> parse(const QByteArray& bytes);
    static QByteArray text(const QByteArray& fingerprint, const DesktopPlan& plan);

    // Everything a sync depends on; when it is what the last sync saw, there is nothing to do.
    // installation: the system data folder whose entry starts the program, or empty.
    static QByteArray fingerprintOf(const std::vector<FileType>& types, const QString& executablePath, bool haveIcon,
                                    const QString& dataHome, const QString& configHome, const SystemMimeTypes& system,
                                    const QString& installation);

    // Whether every file the record names is still there.
    bool filesExist() const;
};

} // namespace brenmoor::desktop
