#pragma once
// A string value as the registry store answers for it, in a form a failed comparison shows:
// the value, "<missing>", or "<failed: reason>".

#include "registry/RegistryStore.h"

#include <QString>

namespace brenmoor::test {

inline QString storedValue(registry::RegistryStore& store, registry::HKEY root, const QString& path,
                           const QString& name = QString()) {
    const core::Result<std::optional<QString>> value = store.readString(root, path, name);
    if (!value.ok()) {
        return QStringLiteral("<failed: %1>").arg(value.error().message());
    }
    return value.value().value_or(QStringLiteral("<missing>"));
}

} // namespace brenmoor::test
