/*
 * Carries alias requests to an engine that is started on first use and then kept for the session's
 * life. AddAlias turns its list into one parameter string, converts every text to the OEM code
 * page and only then calls the engine. Engine results go through check(), which turns failures
 * into exceptions and can put back a configuration mode that was switched for the call. AddAlias
 * does not write the file itself: SaveConfigFile asks the engine for that.
 */
#include "engine/TSession.h"

#include "core/CodePage.h"
#include "engine/Engine.h"

namespace brenmoor::engine {

namespace codepage = brenmoor::core::codepage;
using brenmoor::core::Result;

namespace {

[[noreturn]] void refuse(const QString& text) {
    throw EDBEngineError(status::InvalidParameter, text);
}

// "KEY=value" split at the first "="; a line without one has no value.
std::pair<QString, QString> split(const QString& line) {
    // Only the first "=" divides, so "A=b=c" gives the key A and the value b=c.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return {line, QString()};
    }
    return {line.left(eq), line.mid(eq + 1)};
}

EDBEngineError engineError(const brenmoor::core::Error& error) {
    return EDBEngineError::FromTexts(error.code(), error.texts()).SetLine(error.line());
}

} // namespace

TSession::TSession() : TSession(ConfigFile::defaultPath()) {}

TSession::TSession(const QString& configPath) : TSession(configPath, codepage::ansi(), codepage::oem()) {}

TSession::TSession(const QString& configPath, int ansiCodePage, int oemCodePage)
    : m_configPath(configPath), m_ansiCodePage(ansiCodePage), m_oemCodePage(oemCodePage) {}

// Defined here, where Engine is a complete type, as the unique_ptr needs to delete it.
TSession::~TSession() = default;

// The engine call is an argument, so it has already run by the time the mode is put back here.
void TSession::check(const Result<>& result, std::optional<std::uint16_t> restore) {
    const Result<> restored = restore ? m_engine->setConfigMode(*restore) : Result<>();
    // The call's own failure first: failing to put the mode back counts only after a success.
    if (!result.ok()) {
        throw engineError(result.error());
    }
    if (!restored.ok()) {
        throw engineError(restored.error());
    }
}

void TSession::Open() {
    if (m_engine) {
        return;
    }
    Result<Engine> started = Engine::start(m_configPath, m_oemCodePage);
    if (!started) {
        const brenmoor::core::Error& error = started.error();
        throw EDBEngineError(error.code(),
                             QStringList{QString::asprintf("The database engine could not be started (error $%.4x).",
                                                           static_cast<unsigned>(error.code()))} +
                                 engineError(error).Texts())
            .SetLine(error.line());
    }
    // Set only after a successful start: after a failure Active() stays false and the next
    // operation tries again.
    m_engine = std::make_unique<Engine>(std::move(started).value());
}

QString TSession::ParameterString(const QStringList& list) {
    QString joined;
    for (const QString& line : list) {
        const auto [key, value] = split(line);
        // Leaves out empty values and lines without "=" alike.
        if (value.isEmpty()) {
            continue;
        }
        // The engine finds the end of a value by `";` followed by the next name, so a
        // value holding it would be read as two parameters.
        if (value.contains(QLatin1String("\";"))) {
            refuse(QStringLiteral("The value of %1 contains the sequence \"; which the database engine cannot "
                                  "accept: %2")
                       .arg(key, value));
        }
        // Characters, not UTF-16 units or bytes.
        const qsizetype length = value.toUcs4().size();
        // A character outside the basic plane takes two UTF-16 units but counts once, so 255 of
        // them pass although value.size() is 510.
        if (length > MaxValueLength) {
            refuse(QStringLiteral("The value of %1 is %2 characters long; the database engine accepts at most %3.")
                       .arg(key)
                       .arg(length)
                       .arg(MaxValueLength));
        }
        joined += key + QStringLiteral(":\"") + value + QStringLiteral("\";");
    }
    // parse() expects a name after each separator and a quote at the very end. With nothing
    // joined, chop leaves the empty text as it is.
    joined.chop(1); // the last ";"
    return joined;
}

// Goes through the ANSI page first, so a text must be expressible in both pages; a failure of the
// first step is passed on as the result of the second.
QByteArray TSession::toOem(const QString& text, const QString& what) {
    const Result<QByteArray> ansi = codepage::encode(text, m_ansiCodePage);
    const Result<QByteArray> oem = ansi ? codepage::convert(ansi.value(), m_ansiCodePage, m_oemCodePage) : ansi;
    if (!oem) {
        refuse(QStringLiteral("The %1 cannot be passed to the database engine. %2").arg(what, oem.error().message()));
    }
    return oem.value();
}

void TSession::AddAlias(const QString& name, const QString& driverType, const QStringList& list) {
    Open();
    const QString params = ParameterString(list);

    QString driver;
    for (const QString& line : list) {
        const auto [key, value] = split(line);
        if (key.compare(QLatin1String("DEFAULT DRIVER"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) {
            driver = value;
            break;
        }
    }
    // A non-empty DEFAULT DRIVER line wins over driverType, and still goes to the engine among the
    // parameters. Without one, STANDARD becomes PARADOX and other types pass unchanged.
    if (driver.isEmpty()) {
        driver = driverType.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PARADOX")
                                                                                         : driverType;
    }

    // Converted before any engine call, so a refusal leaves nothing half done.
    const QByteArray oemName = toOem(name, QStringLiteral("alias name"));
    const QByteArray oemDriver = toOem(driver, QStringLiteral("driver type"));
    const QByteArray oemParams = toOem(params, QStringLiteral("parameter list"));

    // Only the full mode, 7, is narrowed to Persistent for the call and then restored; a mode the
    // caller has chosen is left in force.
    const std::uint16_t found = m_engine->configMode();
    const bool switched = found == cfgmode::All;
    if (switched) {
        check(m_engine->setConfigMode(cfgmode::Persistent));
    }
    check(m_engine->addAlias(oemName, oemDriver, oemParams),
          switched ? std::optional<std::uint16_t>(found) : std::nullopt);
}

// Unlike AddAlias, switches to Persistent whatever the mode was, and restores it even when saving
// fails.
void TSession::SaveConfigFile() {
    Open();
    const std::uint16_t found = m_engine->configMode();
    check(m_engine->setConfigMode(cfgmode::Persistent));
    check(m_engine->saveConfig(), found);
}

int TSession::ConfigMode() {
    Open();
    return m_engine->configMode();
}

void TSession::SetConfigMode(int mode) {
    Open();
    // Checked before the cast, which would otherwise wrap: 65537 would become 1, the Session mode.
    if (mode < 0 || mode > 0xFFFF) {
        refuse(QStringLiteral("Invalid configuration mode %1.").arg(mode));
    }
    check(m_engine->setConfigMode(static_cast<std::uint16_t>(mode)));
}

} // namespace brenmoor::engine
