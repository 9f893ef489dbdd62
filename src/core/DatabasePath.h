#pragma once
// The database path as the engine is given it. The engine may run from another folder, so
// a path that depends on this program's current folder is taken against it; any other
// form is the engine's or another system's business and is kept as given. Decided by the
// text alone: the path need not exist, and need not even be a path of this system.

#include <QString>
#include <QStringView>

namespace brenmoor::core::databasepath {

// True for a path kept as given: one that starts with "/", with a drive ("C:\" or
// "C:/"), with "\\" (a share), or that has a server prefix (two or more characters and
// ":" before any "/" or "\", as in "dbhost:/srv/shop.gdb"). ":shop.gdb" is relative.
bool isKeptAsGiven(QStringView path);

// path when it is kept as given or empty; otherwise path taken against currentFolder.
// "." steps and doubled "/" are dropped; ".." is kept, since dropping it with the folder
// before it is wrong when that folder is a link.
QString resolved(const QString& path, const QString& currentFolder);

} // namespace brenmoor::core::databasepath
