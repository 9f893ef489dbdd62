#pragma once
// A file type as the registry store holds it under HKEY_CLASSES_ROOT: the extension key
// names the type's key, which holds the description, the icon and the open command.

#include "core/Result.h"
#include "registry/RegistryStore.h"

#include <QString>
#include <vector>

namespace brenmoor::desktop {

struct FileType {
    QString extension; // ".gdb"
    QString typeKey;   // "InterBase Database File"
    QString description;
    QString iconValue; // "path,index"
    QString command;

    // Every extension whose type has an open command, sorted by extension.
    static core::Result<std::vector<FileType>> registered(registry::RegistryStore& store);

    // What the registration writes for a program that opens the type itself: its first
    // icon, and the program and the file each in quotes.
    static FileType openedBy(const QString& program, const QString& extension, const QString& typeKey,
                             const QString& description);
};

} // namespace brenmoor::desktop
