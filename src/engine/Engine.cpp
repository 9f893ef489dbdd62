#include "engine/Engine.h"

#include "core/AtomicFile.h"
#include "core/CodePage.h"
#include "core/XdgPaths.h"
#include "engine/ParameterString.h"

#include <QDir>
#include <optional>

namespace brenmoor::engine {

namespace {

bool hasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

core::Error invalidParameter(const QString& text) {
    return core::fail(text, status::InvalidParameter);
}

// The alias with its parameters read from paramText, once name, driver type and
// parameters are all acceptable.
core::Result<Alias> checked(Alias alias, const QString& paramText) {
    if (alias.name.isEmpty()) {
        return invalidParameter(QStringLiteral("The alias name is empty."));
    }
    if (hasControl(alias.name)) {
        return invalidParameter(QStringLiteral("The alias name contains a control character."));
    }
    if (alias.type.isEmpty() || hasControl(alias.type)) {
        return invalidParameter(QStringLiteral("The driver type is empty or contains a control character."));
    }
    core::Result<ParameterString::Parameters> params = ParameterString::parse(paramText);
    if (!params) {
        return params.error();
    }
    QStringList seen;
    for (const auto& [k, v] : params.value()) {
        if (k.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
            return invalidParameter(QStringLiteral("TYPE is set by the driver type, not a parameter."));
        }
        if (seen.contains(k, Qt::CaseInsensitive)) {
            return invalidParameter(QStringLiteral("The parameter %1 is given twice.").arg(k));
        }
        seen.append(k);
    }
    alias.parameters = std::move(params).value();
    return alias;
}

} // namespace

Engine::Engine(QString configPath, int oemCodePage, std::shared_ptr<core::AtomicFile::Ops> fileOps)
    : m_path(std::move(configPath)), m_oemCodePage(oemCodePage), m_fileOps(std::move(fileOps)) {}

QString Engine::defaultConfigPath() {
    return core::XdgPaths::storePath("BRENMOOR_ENGINE_CONFIG", core::XdgPaths::configHome(),
                                     QStringLiteral("brenmoor/engine.cfg"));
}

DBIResult Engine::fail(DBIResult status, QStringList texts) {
    m_errorTexts = std::move(texts);
    return status;
}

DBIResult Engine::fail(const core::Error& error) {
    return fail(error.code(), {error.message()});
}

DBIResult Engine::ok() {
    m_errorTexts.clear();
    return status::Ok;
}

core::Result<> Engine::ready(const void* hCfg) const {
    if (!m_started) {
        return core::fail(QStringLiteral("The engine has not been started."), status::NotInitialized);
    }
    if (hCfg) {
        return core::fail(QStringLiteral("Invalid configuration handle."), status::InvalidHandle);
    }
    return {};
}

QStringList Engine::invalidFileTexts(const core::Error& parseError) const {
    return {QStringLiteral("Invalid configuration file."),
            QStringLiteral("%1, %2.").arg(nativePath(m_path), parseError.message())};
}

DBIResult Engine::init() {
    if (m_started) {
        return ok();
    }
    core::AtomicFile file(m_path);
    const core::Result<core::AtomicFile::Snapshot> snap = file.read();
    if (!snap) {
        return fail(status::ConfigReadError,
                    {QStringLiteral("Cannot read the configuration file."), snap.error().message()});
    }
    if (const core::Result<> parsed = m_config.parse(snap.value().bytes); !parsed) {
        return fail(parsed.error().code(), invalidFileTexts(parsed.error()));
    }
    m_started = true;
    m_mode = cfgmode::All;
    return ok();
}

bool Engine::taken(const QString& name) const {
    if (m_config.contains(name)) {
        return true;
    }
    const QString k = EngineConfig::key(name);
    for (const QList<Alias>* list : {&m_unsaved, &m_sessionAliases}) {
        for (const Alias& a : *list) {
            if (EngineConfig::key(a.name) == k) {
                return true;
            }
        }
    }
    return false;
}

DBIResult Engine::addAlias(const void* hCfg, const QByteArray& name, const QByteArray& driverType,
                           const QByteArray& params, bool persist) {
    if (const core::Result<> r = ready(hCfg); !r) {
        return fail(r.error());
    }
    // Name, driver type and parameter string, decoded.
    const std::pair<const QByteArray*, QString> fields[] = {{&name, QStringLiteral("alias name")},
                                                            {&driverType, QStringLiteral("driver type")},
                                                            {&params, QStringLiteral("parameter string")}};
    QStringList decoded;
    for (const auto& [bytes, what] : fields) {
        const core::Result<QString> text = core::CodePage::decode(*bytes, m_oemCodePage);
        if (!text) {
            return fail(
                status::InvalidParameter,
                {QStringLiteral("The %1 cannot be read in the engine's code page.").arg(what), text.error().message()});
        }
        decoded.append(text.value());
    }
    const core::Result<Alias> alias = checked(Alias{decoded[0], decoded[1], {}}, decoded[2]);
    if (!alias) {
        return fail(alias.error());
    }
    if (taken(alias.value().name)) {
        return fail(status::NameNotUnique, {status::nameNotUniqueText()});
    }
    if (persist && (m_mode & cfgmode::Persistent)) {
        m_unsaved.append(alias.value());
    } else {
        m_sessionAliases.append(alias.value());
    }
    return ok();
}

DBIResult Engine::saveConfig(const void* hCfg, const char* fileName, bool persist) {
    if (const core::Result<> r = ready(hCfg); !r) {
        return fail(r.error());
    }
    if (fileName) {
        return fail(status::NotSupported, {QStringLiteral("The engine saves only to its own configuration file.")});
    }
    if (!persist || !(m_mode & cfgmode::Persistent)) {
        return fail(status::InvalidMode,
                    {QStringLiteral("The configuration can only be saved in a mode that includes the file.")});
    }
    if (m_unsaved.isEmpty()) {
        return ok();
    }

    // Asked first so that a folder the user may not write is reported with the system's
    // reason, not as a lock that cannot be taken.
    const core::AtomicFile file(m_path, m_fileOps);
    const QString cannotWrite = QStringLiteral("Cannot write the configuration file %1.").arg(nativePath(m_path));
    if (const core::Result<> writable = file.canWrite(); !writable) {
        return fail(status::ConfigWriteError, {cannotWrite, writable.error().message()});
    }

    // Decided inside the lock, on the file as it stands now. The configuration as loaded
    // serves when the file is unchanged, and is only replaced once the write succeeded.
    DBIResult refusal = status::Ok;
    QStringList texts;
    std::optional<EngineConfig> reread;
    QByteArray written;
    const core::Result<bool> result = file.update([&](const core::AtomicFile::Snapshot& now) {
        const EngineConfig* base = &m_config;
        if (now.bytes != m_config.bytes()) {
            reread.emplace();
            if (const core::Result<> parsed = reread->parse(now.bytes); !parsed) {
                refusal = parsed.error().code();
                texts = invalidFileTexts(parsed.error());
                return core::AtomicFile::Edit::fail(texts.last());
            }
            base = &*reread;
        }
        for (const Alias& a : std::as_const(m_unsaved)) {
            if (base->contains(a.name)) {
                refusal = status::NameNotUnique;
                texts = {status::nameNotUniqueText()};
                return core::AtomicFile::Edit::fail(texts.last());
            }
        }
        written = base->bytesWith(m_unsaved);
        return core::AtomicFile::Edit::write(written);
    });
    if (refusal != status::Ok) {
        return fail(refusal, texts);
    }
    if (!result.ok()) {
        return fail(status::ConfigWriteError, {cannotWrite, result.error().message()});
    }
    if (reread) {
        m_config = std::move(*reread);
    }
    m_config.commit(written, m_unsaved);
    m_unsaved.clear();
    return ok();
}

DBIResult Engine::getConfigMode(std::uint16_t& mode) {
    if (const core::Result<> r = ready(); !r) {
        return fail(r.error());
    }
    mode = m_mode;
    return ok();
}

DBIResult Engine::setConfigMode(std::uint16_t mode) {
    if (const core::Result<> r = ready(); !r) {
        return fail(r.error());
    }
    if (mode == 0 || (mode & ~cfgmode::All) != 0) {
        return fail(status::InvalidMode, {QStringLiteral("Invalid configuration mode %1.").arg(mode)});
    }
    m_mode = mode;
    return ok();
}

} // namespace brenmoor::engine
