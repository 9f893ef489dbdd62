#pragma once
// What the registry file holds, read with RegFile rather than through the store under test: a
// string value in a form a failed comparison shows (the value, "<missing>", or
// "<failed: reason>"), and the subkeys of a key.

#include "registry/RegFile.h"
#include "registry/RegFileStore.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace brenmoor::test {

// The file as RegFile reads it; a missing file is an empty one.
inline core::Result<registry::RegFile> storedFile(const registry::RegFileStore& store) {
    QFile f(store.path());
    registry::RegFile file;
    if (f.exists() && !f.open(QIODevice::ReadOnly)) {
        return core::fail(f.errorString());
    }
    if (const core::Result<> parsed = file.parse(f.exists() ? f.readAll() : QByteArray()); !parsed) {
        return parsed.error();
    }
    return file;
}

inline QString storedValue(const registry::RegFileStore& store, registry::HKEY root, const QString& path,
                           const QString& name = QString()) {
    const core::Result<registry::RegFile> file = storedFile(store);
    if (!file.ok()) {
        return QStringLiteral("<failed: %1>").arg(file.error().message());
    }
    const registry::RegFile::Key* key = file.value().find(root, path);
    const registry::RegFile::Value* value = key != nullptr ? registry::RegFile::findValue(*key, name) : nullptr;
    return value != nullptr && value->isString ? value->data : QStringLiteral("<missing>");
}

inline QStringList storedKeys(const registry::RegFileStore& store, registry::HKEY root, const QString& path) {
    const core::Result<registry::RegFile> file = storedFile(store);
    return file.ok() ? file.value().subKeys(root, path) : QStringList{QStringLiteral("<failed>")};
}

} // namespace brenmoor::test
