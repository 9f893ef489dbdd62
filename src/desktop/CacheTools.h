#pragma once
// The desktop's cache tools, which compile the files we write into the caches that
// desktops read. A tool that is not installed, or that fails, is a failure naming it.

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace brenmoor::desktop {

class CacheTools {
public:
    // update-mime-database on <data>/mime
    static core::Result<> updateMimeDatabase(const QString& mimeFolder);
    // update-desktop-database on <data>/applications
    static core::Result<> updateDesktopDatabase(const QString& applicationsFolder);
    // gtk-update-icon-cache on <data>/icons/hicolor. Without a cache there, Qt and GTK look
    // for every themed icon in each of the theme's hundreds of folders (about 10 ms for a
    // message box's icon, in every program the user starts).
    static core::Result<> updateIconCache(const QString& themeFolder);

private:
    static core::Result<> run(const QString& name, const QStringList& args);
};

} // namespace brenmoor::desktop
