#include "engine/ConfigFile.h"

#include "core/XdgPaths.h"
#include "engine/EngineStatus.h"

#include <QDir>
#include <optional>
#include <utility>

namespace brenmoor::engine {

ConfigFile::ConfigFile(QString path, std::shared_ptr<core::AtomicFile::Ops> ops)
    : m_file(std::move(path), std::move(ops)) {}

QString ConfigFile::defaultPath() {
    return core::xdgpaths::storePath(PathVariable, core::xdgpaths::configHome(), QStringLiteral("brenmoor/engine.cfg"));
}

core::Error ConfigFile::invalid(const core::Error& parseError) const {
    const QString file = QDir::toNativeSeparators(path());
    core::Error error = core::fail(QStringLiteral("%1, %2.").arg(file, parseError.message()))
                            .under(QStringLiteral("Invalid configuration file."), parseError.code());
    if (const std::optional<core::ErrorLine>& line = parseError.line()) {
        error.setLine({file, line->line, line->reason});
    }
    return error;
}

core::Result<EngineConfig> ConfigFile::read() const {
    const core::Result<core::AtomicFile::Snapshot> snap = m_file.read();
    if (!snap) {
        return snap.error().under(QStringLiteral("Cannot read the configuration file."), status::ConfigReadError);
    }
    EngineConfig config;
    if (const core::Result<> parsed = config.parse(snap.value().bytes); !parsed) {
        return invalid(parsed.error());
    }
    return config;
}

core::Result<EngineConfig> ConfigFile::add(const QList<Alias>& aliases, EngineConfig known) const {
    return change(
        [&](EngineConfig& config) -> core::Result<> {
            for (const Alias& alias : aliases) {
                if (config.contains(alias.name)) {
                    return core::fail(status::nameNotUniqueText(), status::NameNotUnique);
                }
                config.append(alias);
            }
            return {};
        },
        std::move(known));
}

core::Result<EngineConfig> ConfigFile::remove(const QString& name) const {
    return change(
        [&](EngineConfig& config) -> core::Result<> {
            if (!config.remove(name)) {
                return core::fail(status::noSuchAliasText(name), status::NoSuchAlias);
            }
            return {};
        },
        {});
}

core::Result<EngineConfig> ConfigFile::change(const std::function<core::Result<>(EngineConfig&)>& edit,
                                              EngineConfig known) const {
    // Asked first so that a folder the user may not write is reported with the system's
    // reason, not as a lock that cannot be taken.
    const QString cannotWrite =
        QStringLiteral("Cannot write the configuration file %1.").arg(QDir::toNativeSeparators(path()));
    if (const core::Result<> writable = m_file.canWrite(); !writable) {
        return writable.error().under(cannotWrite, status::ConfigWriteError);
    }
    EngineConfig config;
    const core::Result<bool> written =
        m_file.update([&](const core::AtomicFile::Snapshot& now) -> core::Result<std::optional<QByteArray>> {
            // A parse keeps the bytes as read: the same bytes parse to the same configuration.
            // Taken, not copied, so that nothing else shares the text it appends to; what it
            // leaves is the empty configuration, just what its own bytes parse to.
            if (now.bytes == known.bytes()) {
                config = std::exchange(known, EngineConfig());
            } else if (const core::Result<> parsed = config.parse(now.bytes); !parsed) {
                return invalid(parsed.error());
            }
            if (const core::Result<> edited = edit(config); !edited) {
                return edited.error();
            }
            return std::optional(config.bytes());
        });
    if (!written.ok()) {
        // The engine's refusals carry its status; the file's own failures carry none.
        const core::Error& error = written.error();
        return error.code() != 0 ? error : error.under(cannotWrite, status::ConfigWriteError);
    }
    return config;
}

} // namespace brenmoor::engine
