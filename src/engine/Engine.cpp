#include "engine/Engine.h"

#include "core/CodePage.h"
#include "engine/ParameterString.h"

#include <algorithm>
#include <utility>

namespace brenmoor::engine {

namespace {

// Room for the sections of one save: an alias whose path is as long as the system allows
// takes under 5 KiB.
constexpr qsizetype SectionRoom = 64 * 1024;

// The file's configuration as the engine keeps it: its text copied now, while nobody waits
// (the window starts the engine once its first frame is out), so that a save appends to it
// where it lies. Shared with the bytes the file's reader keeps, it would be copied at the
// save, and at 10,000 aliases that copy's page faults were most of the save's time.
core::Result<EngineConfig> readOwn(const ConfigFile& file) {
    core::Result<EngineConfig> config = file.read();
    if (config) {
        config.value().reserve(SectionRoom);
    }
    return config;
}

} // namespace

Engine::Engine(ConfigFile file, EngineConfig config, int oemCodePage)
    : m_file(std::move(file)), m_config(std::move(config)), m_oemCodePage(oemCodePage) {}

core::Result<Engine> Engine::start(const QString& configPath, int oemCodePage,
                                   std::shared_ptr<core::AtomicFile::Ops> ops) {
    ConfigFile file(configPath, std::move(ops));
    core::Result<EngineConfig> config = readOwn(file);
    if (!config) {
        return config.error();
    }
    return Engine(std::move(file), std::move(config).value(), oemCodePage);
}

core::Result<> Engine::setConfigMode(std::uint16_t mode) {
    if (mode == 0 || (mode & ~cfgmode::All) != 0) {
        return core::fail(QStringLiteral("Invalid configuration mode %1.").arg(mode), status::InvalidMode);
    }
    m_mode = mode;
    return {};
}

bool Engine::taken(const QString& name) const {
    const QString k = EngineConfig::key(name);
    const auto in = [&](const QList<Alias>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Alias& a) { return EngineConfig::key(a.name) == k; });
    };
    return ((m_mode & cfgmode::Persistent) && (m_config.contains(name) || in(m_unsaved))) ||
           ((m_mode & cfgmode::Session) && in(m_sessionAliases));
}

core::Result<> Engine::addAlias(const QByteArray& name, const QByteArray& driverType, const QByteArray& params) {
    const std::pair<const QByteArray*, const char*> fields[] = {
        {&name, "alias name"}, {&driverType, "driver type"}, {&params, "parameter string"}};
    QStringList decoded;
    for (const auto& [bytes, what] : fields) {
        const core::Result<QString> text = core::codepage::decode(*bytes, m_oemCodePage);
        if (!text) {
            return text.error().under(
                QStringLiteral("The %1 cannot be read in the engine's code page.").arg(QLatin1String(what)),
                status::InvalidParameter);
        }
        decoded.append(text.value());
    }
    core::Result<parameterstring::Parameters> parameters = parameterstring::parse(decoded[2]);
    if (!parameters) {
        return parameters.error();
    }
    const Alias alias{decoded[0], decoded[1], std::move(parameters).value()};
    if (const core::Result<> valid = EngineConfig::check(alias); !valid) {
        return valid;
    }
    if (taken(alias.name)) {
        return core::fail(status::nameNotUniqueText(), status::NameNotUnique);
    }
    ((m_mode & cfgmode::Persistent) ? m_unsaved : m_sessionAliases).append(alias);
    return {};
}

core::Result<> Engine::saveConfig() {
    if (!(m_mode & cfgmode::Persistent)) {
        return core::fail(QStringLiteral("The configuration can only be saved in a mode that includes the file."),
                          status::InvalidMode);
    }
    if (m_unsaved.isEmpty()) {
        return {};
    }
    core::Result<EngineConfig> saved = m_file.add(m_unsaved, std::exchange(m_config, EngineConfig()));
    if (!saved) {
        // The configuration was handed over; the file is as the failure left it.
        if (core::Result<EngineConfig> now = readOwn(m_file)) {
            m_config = std::move(now).value();
        }
        return saved.error();
    }
    m_config = std::move(saved).value();
    m_unsaved.clear();
    return {};
}

} // namespace brenmoor::engine
