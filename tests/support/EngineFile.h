#pragma once
// What the engine's file holds, read by the engine's own reader: for tests that check what
// a session or the engine wrote.

#include "engine/ConfigFile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brenmoor::test {

// The aliases in the file at path, in its order; for a file the engine cannot read, one
// alias named by the failure, so that a comparison shows it.
inline QList<engine::Alias> aliasesIn(const QString& path) {
    const core::Result<engine::EngineConfig> config = engine::ConfigFile(path).read();
    if (!config.ok()) {
        return {engine::Alias{QStringLiteral("<unreadable: %1>").arg(config.error().message()), {}, {}}};
    }
    return config.value().aliases();
}

inline QStringList namesIn(const QString& path) {
    QStringList names;
    for (const engine::Alias& alias : aliasesIn(path)) {
        names.append(alias.name);
    }
    return names;
}

} // namespace brenmoor::test
