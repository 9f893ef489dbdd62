#pragma once
// The desktop files of an installation: the same files a first start of the installed
// program writes under the user's data home, written under the installation's share
// folder instead.

#include "core/Result.h"
#include "desktop/FileType.h"

#include <QString>
#include <QStringList>

namespace brenmoor::desktop {

class DesktopInstallation {
public:
    // Writes the entry, MIME package and icons for the program that opens the type under
    // dataDir (the share folder, with any staging folder in front); the entry names
    // program. The value lists every file, written or already in place. Needs a
    // QGuiApplication for the icon.
    static core::Result<QStringList> write(const QString& dataDir, const QString& program, const FileType& type);

    // Rebuilds the caches of the share folder that the desktop reads.
    static core::Result<> updateCaches(const QString& dataDir);
};

} // namespace brenmoor::desktop
