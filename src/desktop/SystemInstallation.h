#pragma once
// An installation of the program in a system data folder, such as a package's /usr/share.
// When the entry the desktop finds first under the program's desktop ID starts this very
// program, that installation's entry, MIME package and icons serve the user; copies in the
// user's data home would only hide them.

#include <QString>
#include <QStringList>

namespace brenmoor::desktop {

class SystemInstallation {
public:
    // The folder of dataDirs (in the desktop's order) whose applications/brenmoor.desktop
    // comes first, when its Exec starts executablePath; empty otherwise.
    static QString folderFor(const QStringList& dataDirs, const QString& executablePath);
};

} // namespace brenmoor::desktop
