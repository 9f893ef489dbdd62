#pragma once
// Where registry keys and values are kept. The program reaches it only through TRegistry
// and the desktop side; a Windows build puts the native registry behind this interface,
// the Linux build a .reg text file (RegFileStore).
//
// Key paths are relative to a root, with "\" between names and no leading "\"; names
// compare without regard to letter case and keep the case they were created with.

#include "core/Result.h"
#include "registry/RegistryKeys.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brenmoor::registry {

class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // Read side. A failure carries the file and the line, or the system's message.
    virtual brenmoor::core::Result<bool> keyExists(HKEY root, const QString& path) = 0;

    // Write side. A failure carries the file and the line, or the system's message; a
    // change that is already in place writes nothing and succeeds.
    virtual brenmoor::core::Result<> canWrite() = 0;
    virtual brenmoor::core::Result<> createKey(HKEY root, const QString& path) = 0;
    virtual brenmoor::core::Result<> writeString(HKEY root, const QString& path, const QString& name,
                                                 const QString& value) = 0;

    // Where the program keeps its store: $BRENMOOR_REGISTRY, or <XDG data home>/brenmoor/registry.reg
    static QString defaultPath();
};

} // namespace brenmoor::registry
