#pragma once
// The database engine: aliases kept in a configuration file that it loads when started
// and saves on request. A save merges this engine's new aliases into the file as it
// stands at that moment.

#include "core/AtomicFile.h"
#include "core/Result.h"
#include "engine/EngineCalls.h"
#include "engine/EngineConfig.h"

#include <QString>
#include <memory>

namespace brenmoor::engine {

class Engine : public EngineCalls {
public:
    // fileOps: what its saves go through (the system's file operations unless given).
    Engine(QString configPath, int oemCodePage, std::shared_ptr<core::AtomicFile::Ops> fileOps = nullptr);

    // $BRENMOOR_ENGINE_CONFIG, else $XDG_CONFIG_HOME/brenmoor/engine.cfg.
    static QString defaultConfigPath();

    DBIResult init() override;
    DBIResult addAlias(const void* hCfg, const QByteArray& name, const QByteArray& driverType, const QByteArray& params,
                       bool persist) override;
    DBIResult saveConfig(const void* hCfg, const char* fileName, bool persist) override;
    DBIResult getConfigMode(std::uint16_t& mode) override;
    DBIResult setConfigMode(std::uint16_t mode) override;
    QStringList errorTexts() const override { return m_errorTexts; }

    const QString& configPath() const { return m_path; }
    int oemCodePage() const { return m_oemCodePage; }
    // The persistent configuration as last loaded or saved, and aliases not yet saved.
    const EngineConfig& config() const { return m_config; }
    const QList<Alias>& unsaved() const { return m_unsaved; }
    const QList<Alias>& sessionAliases() const { return m_sessionAliases; }

private:
    DBIResult fail(DBIResult status, QStringList texts);
    // The error's message as the one text, its code as the status.
    DBIResult fail(const core::Error& error);
    DBIResult ok();
    // Fails unless the engine has been started and hCfg is its own configuration (null).
    core::Result<> ready(const void* hCfg = nullptr) const;
    // The texts for a file that cannot be parsed, from the parser's error.
    QStringList invalidFileTexts(const core::Error& parseError) const;
    bool taken(const QString& name) const;

    QString m_path;
    int m_oemCodePage = 65001;
    bool m_started = false;
    std::uint16_t m_mode = cfgmode::All;
    EngineConfig m_config;
    QList<Alias> m_unsaved;        // persistent, added since the last save
    QList<Alias> m_sessionAliases; // not persistent: gone when the engine is
    std::shared_ptr<core::AtomicFile::Ops> m_fileOps;
    QStringList m_errorTexts;
};

} // namespace brenmoor::engine
