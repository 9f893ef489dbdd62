#pragma once
// The database engine: aliases kept in a configuration file that it loads when started
// and saves on request. Its calls take the encoded bytes a session passes (decoded with
// the engine's OEM code page) and return a status; for a failed status errorTexts() says
// why. A save merges this engine's new aliases into the file as it stands at that moment.

#include "engine/EngineConfig.h"
#include "engine/EngineStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brenmoor::engine {

class Engine {
public:
    Engine(QString configPath, int oemCodePage);

    // $BRENMOOR_ENGINE_CONFIG, else $XDG_CONFIG_HOME/brenmoor/engine.cfg.
    static QString defaultConfigPath();

    // Loads the configuration. A missing file is an empty configuration; one that cannot
    // be parsed fails, naming the file and the line.
    DBIResult init();
    bool started() const { return m_started; }

    // hCfg must be null (the engine's own configuration). name, driverType and params are
    // in the OEM code page; params is NAME:"value";NAME:"value". persist makes the alias
    // part of what saveConfig writes, when the configuration mode includes the file.
    DBIResult addAlias(const void* hCfg, const QByteArray& name, const QByteArray& driverType, const QByteArray& params,
                       bool persist);
    // hCfg and fileName must be null: the engine writes its own file.
    DBIResult saveConfig(const void* hCfg, const char* fileName, bool persist);

    DBIResult getConfigMode(std::uint16_t& mode);
    DBIResult setConfigMode(std::uint16_t mode);

    // The texts for the last failed call, most specific last; empty after a success.
    QStringList errorTexts() const { return m_errorTexts; }

    const QString& configPath() const { return m_path; }
    int oemCodePage() const { return m_oemCodePage; }
    // The persistent configuration as last loaded or saved, and aliases not yet saved.
    const EngineConfig& config() const { return m_config; }
    const QList<Alias>& unsaved() const { return m_unsaved; }
    const QList<Alias>& sessionAliases() const { return m_sessionAliases; }

    // What the last addAlias call received, exactly as passed, for diagnostics.
    struct AddCall {
        QByteArray name;
        QByteArray driverType;
        QByteArray params;
        bool persist = false;
        std::uint16_t mode = 0; // the configuration mode during the call
    };
    const AddCall& lastAddCall() const { return m_lastAdd; }

private:
    DBIResult fail(DBIResult status, QStringList texts);
    DBIResult ok();
    bool decode(const QByteArray& bytes, const QString& what, QString& out);
    bool taken(const QString& name) const;

    QString m_path;
    int m_oemCodePage = 65001;
    bool m_started = false;
    std::uint16_t m_mode = cfgmode::All;
    EngineConfig m_config;
    QList<Alias> m_unsaved;        // persistent, added since the last save
    QList<Alias> m_sessionAliases; // not persistent: gone when the engine is
    QStringList m_errorTexts;
    AddCall m_lastAdd;
};

} // namespace brenmoor::engine
