#pragma once
// The calls a session makes on the database engine. They take the encoded bytes a session
// passes (decoded with the engine's OEM code page) and return a status; for a failed
// status errorTexts() says why. An interface, so that a test can stand between a session
// and its engine and see what the session passes.

#include "engine/EngineStatus.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace brenmoor::engine {

class EngineCalls {
public:
    virtual ~EngineCalls() = default;

    // Loads the configuration. A missing file is an empty configuration; one that cannot
    // be parsed fails, naming the file and the line.
    virtual DBIResult init() = 0;

    // hCfg must be null (the engine's own configuration). name, driverType and params are
    // in the OEM code page; params is NAME:"value";NAME:"value". persist makes the alias
    // part of what saveConfig writes, when the configuration mode includes the file.
    virtual DBIResult addAlias(const void* hCfg, const QByteArray& name, const QByteArray& driverType,
                               const QByteArray& params, bool persist) = 0;
    // hCfg and fileName must be null: the engine writes its own file.
    virtual DBIResult saveConfig(const void* hCfg, const char* fileName, bool persist) = 0;

    virtual DBIResult getConfigMode(std::uint16_t& mode) = 0;
    virtual DBIResult setConfigMode(std::uint16_t mode) = 0;

    // The texts for the last failed call, most specific last; empty after a success.
    virtual QStringList errorTexts() const = 0;
};

} // namespace brenmoor::engine
