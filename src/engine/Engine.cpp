#include "engine/Engine.h"

#include "core/AtomicFile.h"
#include "core/CodePage.h"
#include "core/XdgPaths.h"
#include "engine/ParameterString.h"

#include <QDir>
#include <optional>

namespace brenmoor::engine {

namespace {

const QString NameNotUniqueText = QStringLiteral("Name not unique in this context.");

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

} // namespace

Engine::Engine(QString configPath, int oemCodePage) : m_path(std::move(configPath)), m_oemCodePage(oemCodePage) {}

QString Engine::defaultConfigPath() {
    return core::XdgPaths::storePath("BRENMOOR_ENGINE_CONFIG", core::XdgPaths::configHome(),
                                     QStringLiteral("brenmoor/engine.cfg"));
}

DBIResult Engine::fail(DBIResult status, QStringList texts) {
    m_errorTexts = std::move(texts);
    return status;
}

DBIResult Engine::ok() {
    m_errorTexts.clear();
    return status::Ok;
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
    int line = 0;
    QString reason;
    if (!m_config.parse(snap->bytes, line, reason)) {
        return fail(status::InvalidConfigFile,
                    {QStringLiteral("Invalid configuration file."),
                     QStringLiteral("%1, line %2: %3.").arg(nativePath(m_path)).arg(line).arg(reason)});
    }
    m_started = true;
    m_mode = cfgmode::All;
    return ok();
}

bool Engine::decode(const QByteArray& bytes, const QString& what, QString& out) {
    const core::Result<QString> text = core::CodePage::decode(bytes, m_oemCodePage);
    if (!text) {
        m_errorTexts = {QStringLiteral("The %1 cannot be read in the engine's code page.").arg(what),
                        text.error().message()};
        return false;
    }
    out = text.value();
    return true;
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
    m_lastAdd = AddCall{name, driverType, params, persist, m_mode};
    if (!m_started) {
        return fail(status::NotInitialized, {QStringLiteral("The engine has not been started.")});
    }
    if (hCfg) {
        return fail(status::InvalidHandle, {QStringLiteral("Invalid configuration handle.")});
    }
    Alias alias;
    QString paramText;
    if (!decode(name, QStringLiteral("alias name"), alias.name) ||
        !decode(driverType, QStringLiteral("driver type"), alias.type) ||
        !decode(params, QStringLiteral("parameter string"), paramText)) {
        return status::InvalidParameter;
    }
    if (alias.name.isEmpty()) {
        return fail(status::InvalidParameter, {QStringLiteral("The alias name is empty.")});
    }
    if (hasControl(alias.name)) {
        return fail(status::InvalidParameter, {QStringLiteral("The alias name contains a control character.")});
    }
    if (alias.type.isEmpty() || hasControl(alias.type)) {
        return fail(status::InvalidParameter,
                    {QStringLiteral("The driver type is empty or contains a control character.")});
    }
    QString error;
    if (!ParameterString::parse(paramText, alias.parameters, error)) {
        return fail(status::InvalidParameter, {error});
    }
    QStringList seen;
    for (const auto& [k, v] : alias.parameters) {
        if (k.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
            return fail(status::InvalidParameter, {QStringLiteral("TYPE is set by the driver type, not a parameter.")});
        }
        if (seen.contains(k, Qt::CaseInsensitive)) {
            return fail(status::InvalidParameter, {QStringLiteral("The parameter %1 is given twice.").arg(k)});
        }
        seen.append(k);
    }
    if (taken(alias.name)) {
        return fail(status::NameNotUnique, {NameNotUniqueText});
    }
    if (persist && (m_mode & cfgmode::Persistent)) {
        m_unsaved.append(alias);
    } else {
        m_sessionAliases.append(alias);
    }
    return ok();
}

DBIResult Engine::saveConfig(const void* hCfg, const char* fileName, bool persist) {
    if (!m_started) {
        return fail(status::NotInitialized, {QStringLiteral("The engine has not been started.")});
    }
    if (hCfg) {
        return fail(status::InvalidHandle, {QStringLiteral("Invalid configuration handle.")});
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
    const core::AtomicFile file(m_path);
    if (const core::Result<> writable = file.canWrite(); !writable) {
        return fail(status::ConfigWriteError,
                    {QStringLiteral("Cannot write the configuration file %1.").arg(nativePath(m_path)),
                     writable.error().message()});
    }

    // Decided inside the lock, on the file as it stands now. The configuration as loaded
    // serves when the file is unchanged, and is only replaced once the write succeeded.
    DBIResult outcome = status::Ok;
    QStringList texts;
    std::optional<EngineConfig> reread;
    QByteArray written;
    const core::Result<bool> result = file.update([&](const core::AtomicFile::Snapshot& now) {
        const EngineConfig* base = &m_config;
        if (now.bytes != m_config.bytes()) {
            int line = 0;
            QString reason;
            reread.emplace();
            if (!reread->parse(now.bytes, line, reason)) {
                outcome = status::InvalidConfigFile;
                texts = {QStringLiteral("Invalid configuration file."),
                         QStringLiteral("%1, line %2: %3.").arg(nativePath(m_path)).arg(line).arg(reason)};
                return core::AtomicFile::Edit::fail(texts.last());
            }
            base = &*reread;
        }
        for (const Alias& a : std::as_const(m_unsaved)) {
            if (base->contains(a.name)) {
                outcome = status::NameNotUnique;
                texts = {NameNotUniqueText};
                return core::AtomicFile::Edit::fail(NameNotUniqueText);
            }
        }
        written = base->bytesWith(m_unsaved);
        return core::AtomicFile::Edit::write(written);
    });
    if (outcome != status::Ok) {
        return fail(outcome, texts);
    }
    if (!result) {
        return fail(status::ConfigWriteError,
                    {QStringLiteral("Cannot write the configuration file %1.").arg(nativePath(m_path)),
                     result.error().message()});
    }
    if (reread) {
        m_config = std::move(*reread);
    }
    m_config.commit(written, m_unsaved);
    m_unsaved.clear();
    return ok();
}

DBIResult Engine::getConfigMode(std::uint16_t& mode) {
    if (!m_started) {
        return fail(status::NotInitialized, {QStringLiteral("The engine has not been started.")});
    }
    mode = m_mode;
    return ok();
}

DBIResult Engine::setConfigMode(std::uint16_t mode) {
    if (!m_started) {
        return fail(status::NotInitialized, {QStringLiteral("The engine has not been started.")});
    }
    if (mode == 0 || (mode & ~cfgmode::All) != 0) {
        return fail(status::InvalidMode, {QStringLiteral("Invalid configuration mode %1.").arg(mode)});
    }
    m_mode = mode;
    return ok();
}

} // namespace brenmoor::engine
