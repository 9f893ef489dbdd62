#pragma once
// The database session through which the program reaches the engine: it turns an alias
// name, a driver type and a parameter list into the engine's calls, with the code-page
// conversion and configuration-mode handling the engine expects, and raises
// EDBEngineError when the engine (or the session's own checks) refuse. The window's main()
// makes the default one and hands it to the window, brenmoor-aliases add makes one on the file
// it works on; a test may hand in one whose engine says what the test chooses.

#include "core/Result.h"
#include "engine/EDBEngineError.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace brenmoor::engine {

class Engine;

class TSession {
public:
    // Values longer than this (in characters) are refused rather than cut.
    static constexpr int MaxValueLength = 255;

    // An engine on the default configuration file ($BRENMOOR_ENGINE_CONFIG, else the
    // user's config folder), code pages from $BRENMOOR_ANSI_CP / $BRENMOOR_OEM_CP.
    TSession();
    // An engine on the given configuration file; code pages from the environment.
    explicit TSession(const QString& configPath);
    // An engine on the given file with the given code pages (65001 = UTF-8).
    TSession(const QString& configPath, int ansiCodePage, int oemCodePage);
    virtual ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // The program works in one session, the default one.
    QString SessionName() const { return QStringLiteral("Default"); }

    // Started by the first engine operation; Open() starts it explicitly.
    bool Active() const { return m_engine != nullptr; }
    void Open();

    // Adds a persistent alias. list holds "KEY=value" lines. Raises EDBEngineError.
    virtual void AddAlias(const QString& name, const QString& driverType, const QStringList& list);
    // Has the engine write its persistent configuration. Raises EDBEngineError.
    virtual void SaveConfigFile();

    // The engine's configuration mode (7 when the session starts). Raises EDBEngineError.
    int ConfigMode();
    void SetConfigMode(int mode);

    // The text the engine receives for list, before the code-page conversion.
    // Raises EDBEngineError for a value the engine could not read back exactly.
    static QString ParameterString(const QStringList& list);

private:
    // Raises EDBEngineError for a failed call, its message composed from the engine's texts.
    // With restore, first puts that configuration mode back, whether the call failed or not.
    void check(const brenmoor::core::Result<>& result, std::optional<std::uint16_t> restore = std::nullopt);
    QByteArray toOem(const QString& text, const QString& what);

    QString m_configPath;
    int m_ansiCodePage = 65001;
    int m_oemCodePage = 65001;
    std::unique_ptr<Engine> m_engine; // once started
};

} // namespace brenmoor::engine
