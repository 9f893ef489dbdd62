#pragma once
// The desktop's cache tools, which compile the files we write into the caches that
// desktops read. A tool that is not installed, or that fails, is a failure naming it.

#include "core/Result.h"

#include <QString>

namespace brenmoor::desktop::cachetools {

// update-mime-database on <data>/mime
core::Result<> updateMimeDatabase(const QString& mimeFolder);
// update-desktop-database on <data>/applications
core::Result<> updateDesktopDatabase(const QString& applicationsFolder);
// gtk-update-icon-cache on <data>/icons/hicolor. Without a cache there, Qt and GTK look
// for every themed icon in each of the theme's hundreds of folders (about 10 ms for a
// message box's icon, in every program the user starts).
core::Result<> updateIconCache(const QString& themeFolder);

} // namespace brenmoor::desktop::cachetools
