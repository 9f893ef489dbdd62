#pragma once
// What the desktop should hold for a set of file types: every file with its bytes (desktop
// entries, the MIME package, the icons) and which entry opens which MIME type. The one
// place that knows how these files are named and what they hold, for a start of the
// program and for an installation alike.

#include "desktop/Association.h"
#include "desktop/FileType.h"
#include "desktop/SystemMimeTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace brenmoor::desktop {

class DesktopPlan {
public:
    // The program's own icon as PNG bytes at size x size pixels; used when a DefaultIcon
    // names the program.
    using IconSource = std::function<QByteArray(int size)>;

    std::map<QString, QByteArray> files; // absolute path -> content
    std::vector<Association> associations;

    // The files go below dataHome; executablePath is the program as the entries name it.
    static DesktopPlan make(const std::vector<FileType>& types, const QString& executablePath,
                            const IconSource& ownIcon, const QString& dataHome, const SystemMimeTypes& system);

    static QString mimePackagePath(const QString& dataHome);

    // Leaves out every file that an installation in systemDataDir holds at the same place
    // under it as the file has under dataHome: the desktop reads the installed one.
    void leaveToInstallation(const QString& dataHome, const QString& systemDataDir);
};

} // namespace brenmoor::desktop
