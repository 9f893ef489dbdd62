#pragma once
// The engine's configuration file on disk. Every change is decided under the file's lock,
// on a fresh read, and lands through an atomic replace; a file that cannot be parsed is
// never rewritten. A failure's texts are what failed, then the file and the reason; its
// code is the engine's status, and a parse failure names its line apart (core::Error::line()).

#include "core/AtomicFile.h"
#include "core/Result.h"
#include "engine/EngineConfig.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace brenmoor::engine {

class ConfigFile {
public:
    // ops: the file operations its writes go through (the system's when null).
    explicit ConfigFile(QString path, std::shared_ptr<core::AtomicFile::Ops> ops = nullptr);

    // The environment variable that names another file than the one in the config home.
    static constexpr const char* PathVariable = "BRENMOOR_ENGINE_CONFIG";
    // $BRENMOOR_ENGINE_CONFIG, else $XDG_CONFIG_HOME/brenmoor/engine.cfg.
    static QString defaultPath();
    const QString& path() const { return m_file.path(); }

    // The configuration as it stands; a missing file is an empty configuration.
    core::Result<EngineConfig> read() const;

    // Appends the aliases, each one that EngineConfig::check has accepted, refusing a name that
    // is taken by then (status::NameNotUnique); gives the configuration as written. known:
    // a configuration as parsed before, handed over; a fresh read of its very bytes starts
    // from it instead of parsing them again, and appends to its text where it lies.
    core::Result<EngineConfig> add(const QList<Alias>& aliases, EngineConfig known = {}) const;
    // Removes the section of the alias that name means (letter case ignored); everything
    // else stays byte for byte. An unknown name fails with status::NoSuchAlias.
    core::Result<EngineConfig> remove(const QString& name) const;

private:
    // Lets edit change the configuration as the file holds it now, and writes the result.
    core::Result<EngineConfig> change(const std::function<core::Result<>(EngineConfig&)>& edit,
                                      EngineConfig known) const;
    // The failure for a file that cannot be parsed, from the parser's error.
    core::Error invalid(const core::Error& parseError) const;

    core::AtomicFile m_file;
};

} // namespace brenmoor::engine
