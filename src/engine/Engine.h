#pragma once
// The database engine as a session uses it: started on its configuration file, it takes
// aliases in the OEM code page, keeps those for the file until a save adds them there, and
// has configuration modes that say which aliases a call sees and changes.

#include "core/Result.h"
#include "engine/ConfigFile.h"
#include "engine/EngineConfig.h"
#include "engine/EngineStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace brenmoor::engine {

class Engine {
public:
    // Loads the configuration at configPath; a missing file is an empty one, a file that
    // cannot be read or parsed fails, naming the file (and the line).
    // ops: the file operations its saves go through (the system's when null).
    static core::Result<Engine> start(const QString& configPath, int oemCodePage,
                                      std::shared_ptr<core::AtomicFile::Ops> ops = nullptr);

    // cfgmode::All when started.
    std::uint16_t configMode() const { return m_mode; }
    core::Result<> setConfigMode(std::uint16_t mode);

    // name, driverType and params are in the OEM code page; params is
    // NAME:"value";NAME:"value". The name must not be taken among the aliases the mode
    // sees. In a mode that includes the file the alias waits there for the next save;
    // otherwise it is this engine's own and goes when the engine does.
    core::Result<> addAlias(const QByteArray& name, const QByteArray& driverType, const QByteArray& params);
    // Adds the aliases waiting for the file to it, on a fresh read under its lock. Only in
    // a mode that includes the file.
    core::Result<> saveConfig();

private:
    Engine(ConfigFile file, EngineConfig config, int oemCodePage);
    bool taken(const QString& name) const;

    ConfigFile m_file;
    EngineConfig m_config; // as last read or written
    int m_oemCodePage = 65001;
    std::uint16_t m_mode = cfgmode::All;
    QList<Alias> m_unsaved;        // for the file, added since the last save
    QList<Alias> m_sessionAliases; // this engine's own
};

} // namespace brenmoor::engine
