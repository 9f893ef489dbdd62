#pragma once
// The database name as the engine's client is given it. A name on a server, and a path in
// another system's form, is kept exactly as given; so is this system's absolute path. Only a
// local relative path is made whole, against the current folder, since the engine may run
// from another folder. Decided by the text alone: the file need not exist, and need not even
// be on this system.

#include <QString>
#include <QStringView>

namespace brenmoor::core::databasepath {

enum class Form {
    Relative,    // "shop.gdb", "db/../shop.gdb", "C:shop.gdb", ":shop.gdb"
    Absolute,    // "/srv/shop.gdb"
    OtherSystem, // a drive ("C:\", "C:/") or a share ("\\host\share")
    Server,      // what the client sends to a server, below
};

// Server: "host:path", "host/port:path" (port 0 to 65535), "host/service:path", "[IPv6]:path",
// "[IPv6]/port:path", and "inet://", "inet4://", "inet6://", "wnet://" or "xnet://" before
// anything. A host is two characters or more (one is a drive letter), without "/", "\", ":",
// "[" or "]"; a service is letters, digits, ".", "_" and "-", not digits alone.
Form formOf(QStringView name);

// Every form but Relative.
bool isKeptAsGiven(QStringView name);

// name when it is kept as given or empty; otherwise name taken against currentFolder.
// "." steps and doubled "/" are dropped; ".." is kept, since dropping it with the folder
// before it is wrong when that folder is a link.
QString resolved(const QString& name, const QString& currentFolder);

} // namespace brenmoor::core::databasepath
