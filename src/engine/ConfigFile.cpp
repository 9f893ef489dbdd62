#include "engine/ConfigFile.h"

#include "core/XdgPaths.h"
#include "engine/EngineStatus.h"

#include <QDir>
#include <optional>

namespace brenmoor::engine {

namespace {

// A failure of two texts: what failed, then why.
core::Error failure(std::uint32_t code, const QString& what, const QString& why) {
    return core::fail(what + QLatin1Char('\n') + why, code);
}

} // namespace

ConfigFile::ConfigFile(QString path, std::shared_ptr<core::AtomicFile::Ops> ops)
    : m_file(std::move(path), std::move(ops)) {}

QString ConfigFile::defaultPath() {
    return core::XdgPaths::storePath(PathVariable, core::XdgPaths::configHome(), QStringLiteral("brenmoor/engine.cfg"));
}

core::Error ConfigFile::invalid(const core::Error& parseError) const {
    const QString file = QDir::toNativeSeparators(path());
    core::Error error = failure(parseError.code(), QStringLiteral("Invalid configuration file."),
                                QStringLiteral("%1, %2.").arg(file, parseError.message()));
    if (const std::optional<core::ErrorLine>& line = parseError.line()) {
        error.setLine({file, line->line, line->reason});
    }
    return error;
}

core::Result<EngineConfig> ConfigFile::read() const {
    const core::Result<core::AtomicFile::Snapshot> snap = m_file.read();
    if (!snap) {
        return failure(status::ConfigReadError, QStringLiteral("Cannot read the configuration file."),
                       snap.error().message());
    }
    EngineConfig config;
    if (const core::Result<> parsed = config.parse(snap.value().bytes); !parsed) {
        return invalid(parsed.error());
    }
    return config;
}

core::Result<EngineConfig> ConfigFile::add(const QList<Alias>& aliases, const EngineConfig& known) const {
    for (const Alias& alias : aliases) {
        if (const core::Result<> valid = EngineConfig::check(alias); !valid) {
            return valid.error();
        }
    }
    return change(known, [&](EngineConfig& config) -> core::Result<> {
        for (const Alias& alias : aliases) {
            if (config.contains(alias.name)) {
                return core::fail(status::nameNotUniqueText(), status::NameNotUnique);
            }
            config.append(alias);
        }
        return {};
    });
}

core::Result<EngineConfig> ConfigFile::remove(const QString& name) const {
    return change(EngineConfig(), [&](EngineConfig& config) -> core::Result<> {
        if (!config.remove(name)) {
            return core::fail(QStringLiteral("No alias named \"%1\".").arg(name), status::NoSuchAlias);
        }
        return {};
    });
}

core::Result<EngineConfig> ConfigFile::change(EngineConfig config,
                                              const std::function<core::Result<>(EngineConfig&)>& edit) const {
    // Asked first so that a folder the user may not write is reported with the system's
    // reason, not as a lock that cannot be taken.
    const QString cannotWrite =
        QStringLiteral("Cannot write the configuration file %1.").arg(QDir::toNativeSeparators(path()));
    if (const core::Result<> writable = m_file.canWrite(); !writable) {
        return failure(status::ConfigWriteError, cannotWrite, writable.error().message());
    }
    std::optional<core::Error> refusal;
    const core::Result<bool> written = m_file.update([&](const core::AtomicFile::Snapshot& now) {
        if (now.bytes != config.bytes()) {
            EngineConfig current;
            if (const core::Result<> parsed = current.parse(now.bytes); !parsed) {
                refusal = invalid(parsed.error());
                return core::AtomicFile::Edit::fail(refusal->message());
            }
            config = std::move(current);
        }
        if (const core::Result<> edited = edit(config); !edited) {
            refusal = edited.error();
            return core::AtomicFile::Edit::fail(refusal->message());
        }
        return core::AtomicFile::Edit::write(config.bytes());
    });
    if (refusal) {
        return *refusal;
    }
    if (!written.ok()) {
        return failure(status::ConfigWriteError, cannotWrite, written.error().message());
    }
    return config;
}

} // namespace brenmoor::engine
