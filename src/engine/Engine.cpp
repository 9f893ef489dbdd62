#include "engine/Engine.h"

#include "core/CodePage.h"
#include "engine/ParameterString.h"

#include <algorithm>

namespace brenmoor::engine {

Engine::Engine(ConfigFile file, EngineConfig config, int oemCodePage)
    : m_file(std::move(file)), m_config(std::move(config)), m_oemCodePage(oemCodePage) {}

core::Result<Engine> Engine::start(const QString& configPath, int oemCodePage,
                                   std::shared_ptr<core::AtomicFile::Ops> ops) {
    ConfigFile file(configPath, std::move(ops));
    core::Result<EngineConfig> config = file.read();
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
    core::Result<EngineConfig> saved = m_file.add(m_unsaved, m_config);
    if (!saved) {
        return saved.error();
    }
    m_config = std::move(saved).value();
    m_unsaved.clear();
    return {};
}

} // namespace brenmoor::engine
