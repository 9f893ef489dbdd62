#pragma once
// The registry object that components use to write keys and values: a root, one open key
// at a time, string values. Its operations and names are those of the system registry
// class, so that a component reads the same on every platform.

#include "core/Exception.h"
#include "registry/RegistryStore.h"

#include <QString>
#include <optional>

namespace brenmoor::registry {

// Raised when a value cannot be written.
class ERegistryException : public core::Exception {
public:
    using core::Exception::Exception;
};

class TRegistry {
public:
    // Root HKEY_CURRENT_USER, access KEY_ALL_ACCESS, on the given store, which outlives it.
    explicit TRegistry(RegistryStore& store);
    ~TRegistry(); // closes the open key
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return m_root; }
    // Closes the open key first.
    void SetRootKey(HKEY root);
    REGSAM Access() const { return m_access; }
    void SetAccess(REGSAM access) { m_access = access; }

    // "\a\b" is taken from the root; "a\b" relative to the open key, or to the root when
    // none is open. Missing keys along the path are created when canCreate is true. On
    // success the key becomes the open key. Fails like a user without rights when the
    // access asks for writing and the store may not be written.
    bool OpenKey(const QString& key, bool canCreate);
    // Writes a REG_SZ value into the open key; name empty = the key's default value.
    // Throws ERegistryException when it cannot be written.
    void WriteString(const QString& name, const QString& value);
    void CloseKey();

    // The open key's path from the root, empty when none is open.
    QString CurrentPath() const { return m_currentPath; }

    // Why the last OpenKey that gave false, or the last WriteString that threw, failed: the
    // store's reason (the file and the line, or the system's message) or what the call
    // lacked. None until a call fails.
    const std::optional<QString>& lastFailure() const { return m_lastFailure; }

private:
    // Notes the reason and gives false.
    bool refuse(const QString& why);

    RegistryStore* m_store;
    HKEY m_root = HKEY_CURRENT_USER;
    REGSAM m_access = KEY_ALL_ACCESS;
    bool m_open = false;
    QString m_currentPath;
    std::optional<QString> m_lastFailure;
};

} // namespace brenmoor::registry
