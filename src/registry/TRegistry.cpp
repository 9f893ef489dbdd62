#include "registry/TRegistry.h"

namespace {
// The rights that change keys or values.
constexpr REGSAM writeRights = 0x0002u /* KEY_SET_VALUE */ | 0x0004u /* KEY_CREATE_SUB_KEY */;
constexpr REGSAM setValueRight = 0x0002u;
} // namespace

TRegistry::TRegistry() : TRegistry(RegistryStore::defaultStore()) {}

TRegistry::TRegistry(std::shared_ptr<RegistryStore> store) : m_store(std::move(store)) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    m_root = root;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const bool relative = !key.startsWith(u'\\');
    const QString name = relative ? key : key.mid(1);
    if (name.isEmpty()) {
        return false; // names no key: the root itself is never the open key
    }
    const QString path = relative && m_open ? m_currentPath + u'\\' + name : name;
    if ((m_access & writeRights) != 0 && !m_store->canWrite()) {
        return false; // like a user who may not write there: denied, whether or not the key exists
    }
    const bool ok = canCreate ? m_store->createKey(m_root, path) : m_store->keyExists(m_root, path);
    if (!ok) {
        return false;
    }
    CloseKey();
    m_open = true;
    m_currentPath = path;
    return true;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (!m_open || (m_access & setValueRight) == 0 || !m_store->writeString(m_root, m_currentPath, name, value)) {
        const QString reason = m_open ? m_store->lastError() : QStringLiteral("no key is open");
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(name, reason).toStdString());
    }
}

void TRegistry::CloseKey() {
    m_open = false;
    m_currentPath.clear();
}
