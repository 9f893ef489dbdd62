/*
 * Keeps a root, one open key's path and the access rights as plain state, and turns calls into
 * requests to the store. OpenKey has to succeed before WriteString, which passes the root and the
 * open path to the store. OpenKey reports failure by giving false and WriteString by throwing, and
 * both leave the reason in m_lastFailure.
 */
#include "registry/TRegistry.h"

namespace brenmoor::registry {

using brenmoor::core::fail;
using brenmoor::core::Result;

namespace {
// The rights that change keys or values.
constexpr REGSAM writeRights = 0x0002u /* KEY_SET_VALUE */ | 0x0004u /* KEY_CREATE_SUB_KEY */;
constexpr REGSAM setValueRight = 0x0002u;
} // namespace

TRegistry::TRegistry(RegistryStore& store) : m_store(&store) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    // The open path belongs to the old root; kept, it would name another key.
    CloseKey();
    m_root = root;
}

bool TRegistry::refuse(const QString& why) {
    m_lastFailure = why;
    return false;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const bool relative = !key.startsWith(u'\\');
    const QString name = relative ? key : key.mid(1);
    if (name.isEmpty()) {
        // The root itself is never the open key.
        return refuse(QStringLiteral("\"%1\" names no key").arg(key));
    }
    // With "a" open, "b" becomes "a\b" and "\b" becomes "b".
    const QString path = relative && m_open ? m_currentPath + u'\\' + name : name;
    if ((m_access & writeRights) != 0) {
        // Like a user who may not write there: denied, whether or not the key exists.
        if (const Result<> writable = m_store->canWrite(); !writable) {
            return refuse(writable.error().message());
        }
    }
    if (canCreate) {
        if (const Result<> created = m_store->createKey(m_root, path); !created) {
            return refuse(created.error().message());
        }
    } else if (const Result<bool> exists = m_store->keyExists(m_root, path); !exists.ok()) {
        return refuse(exists.error().message());
    } else if (!exists.value()) {
        return refuse(QStringLiteral("the key \"%1\" does not exist").arg(path));
    }
    // Only success gets here, so a failed call leaves the former key open.
    CloseKey();
    m_open = true;
    m_currentPath = path;
    return true;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    // Starts as a failure, so with no key open neither branch runs and the exception follows.
    Result<> written = fail(QStringLiteral("no key is open"));
    if (m_open && (m_access & setValueRight) == 0) {
        written = fail(QStringLiteral("the key is open for reading only"));
    } else if (m_open) {
        written = m_store->writeString(m_root, m_currentPath, name, value);
    }
    if (!written) {
        m_lastFailure = written.error().message();
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(name, *m_lastFailure));
    }
}

void TRegistry::CloseKey() {
    m_open = false;
    m_currentPath.clear();
}

} // namespace brenmoor::registry
