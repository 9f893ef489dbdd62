/*
 * Wraps a database engine's configuration calls as a session that starts the engine on first use
 * and turns failed status codes into EDBEngineError. The calls that read or change the
 * configuration go through Open, so a caller need not start anything first. Text takes a fixed
 * path to the engine: parameters are joined into one string, then name, driver and parameters are
 * converted by way of the ANSI code page to the OEM one. The configuration mode is engine state
 * shared by these calls, so a method that switches it for one step hands the old mode to check,
 * which puts it back on success and on failure.
 */
#include "platform/TSession.h"

#include "core/CodePage.h"
#include "engine/Engine.h"

namespace brenmoor::platform {

using brenmoor::core::CodePage;
namespace engine = brenmoor::engine;

namespace {

constexpr std::uint16_t ModeAll = engine::cfgmode::All;
constexpr std::uint16_t ModePersistent = engine::cfgmode::Persistent;

// Only the low 16 bits decide: 0x00010000 counts as success, 0x00012203 as a failure.
bool failed(std::uint32_t status) {
    return (status & 0xFFFFu) != 0;
}

[[noreturn]] void refuse(const QString& text) {
    throw EDBEngineError(engine::status::InvalidParameter, text);
}

// "KEY=value" split at the first "="; a line without one has no value.
std::pair<QString, QString> split(const QString& line) {
    // Later "=" signs stay in the value: "PATH=/a=b" gives "PATH" and "/a=b".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return {line, QString()};
    }
    return {line.left(eq), line.mid(eq + 1)};
}

} // namespace

TSession::TSession() : TSession(engine::Engine::defaultConfigPath()) {}

TSession::TSession(const QString& configPath) : TSession(configPath, CodePage::ansi(), CodePage::oem()) {}

TSession::TSession(const QString& configPath, int ansiCodePage, int oemCodePage)
    : TSession(std::make_unique<engine::Engine>(configPath, oemCodePage), ansiCodePage, oemCodePage) {}

// The other constructors end here. The session owns the engine object it is given, and does not
// start it: that waits for Open.
TSession::TSession(std::unique_ptr<engine::EngineCalls> engine, int ansiCodePage, int oemCodePage)
    : m_ansiCodePage(ansiCodePage), m_oemCodePage(oemCodePage), m_engine(std::move(engine)) {}

TSession::~TSession() = default;

// Throws when the status is a failure. With restore set, the mode is put back on both ways out; on
// success that call is checked too, through a recursion that passes no mode and so ends there.
void TSession::check(std::uint32_t status, std::optional<std::uint16_t> restore) {
    if (failed(status)) {
        // Taken first: restoring the mode would replace the texts.
        const EDBEngineError failure = EDBEngineError::FromTexts(status, m_engine->errorTexts());
        if (restore) {
            // The result is dropped on purpose of the throw below: the caller gets the first
            // failure, not one from the clean-up.
            m_engine->setConfigMode(*restore);
        }
        throw failure;
    }
    if (restore) {
        check(m_engine->setConfigMode(*restore));
    }
}

void TSession::Open() {
    if (m_active) {
        return;
    }
    // m_active is set only after init succeeds, so a failed start throws and the next call tries
    // again.
    const std::uint32_t status = m_engine->init();
    if (failed(status)) {
        QString message =
            QString::asprintf("The database engine could not be started (error $%.4x).", static_cast<unsigned>(status));
        const QStringList texts = m_engine->errorTexts();
        if (!texts.isEmpty()) {
            message += QStringLiteral("\r\n") + EDBEngineError::ComposeMessage(status, texts);
        }
        throw EDBEngineError(status, message);
    }
    m_active = true;
}

// Builds the engine's parameter string from "KEY=value" lines. Lines with an empty value are left
// out: "PATH=/data", "USER=", "LANG=x" become PATH:"/data";LANG:"x". An empty list gives an empty
// string.
QString TSession::ParameterString(const QStringList& list) {
    QString joined;
    for (const QString& line : list) {
        const auto [key, value] = split(line);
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
        if (length > MaxValueLength) {
            refuse(QStringLiteral("The value of %1 is %2 characters long; the database engine accepts at most %3.")
                       .arg(key)
                       .arg(length)
                       .arg(MaxValueLength));
        }
        joined += key + QStringLiteral(":\"") + value + QStringLiteral("\";");
    }
    joined.chop(1); // the last ";"
    return joined;
}

// Goes through the ANSI code page first, so a character must exist in both code pages; a failure
// in either step ends in the same refusal, with "what" naming the text concerned.
QByteArray TSession::toOem(const QString& text, const QString& what) {
    const brenmoor::core::Result<QByteArray> ansi = CodePage::encode(text, m_ansiCodePage);
    const brenmoor::core::Result<QByteArray> oem =
        ansi ? CodePage::convert(ansi.value(), m_ansiCodePage, m_oemCodePage) : ansi;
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
        // A non-empty DEFAULT DRIVER line takes precedence over driverType, and the first such
        // line wins. Without one, STANDARD is passed on as PARADOX and another type under its own
        // name.
        if (key.compare(QLatin1String("DEFAULT DRIVER"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) {
            driver = value;
            break;
        }
    }
    if (driver.isEmpty()) {
        driver = driverType.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PARADOX")
                                                                                         : driverType;
    }

    // Converted before any engine call, so a refusal leaves nothing half done.
    const QByteArray oemName = toOem(name, QStringLiteral("alias name"));
    const QByteArray oemDriver = toOem(driver, QStringLiteral("driver type"));
    const QByteArray oemParams = toOem(params, QStringLiteral("parameter list"));

    std::uint16_t found = 0;
    check(m_engine->getConfigMode(found));
    // Only the mode All is switched, to Persistent, for the time of the call. In another mode the
    // alias is added as things stand, and check gets no mode to restore.
    const bool switched = found == ModeAll;
    if (switched) {
        check(m_engine->setConfigMode(ModePersistent));
    }
    check(m_engine->addAlias(nullptr, oemName, oemDriver, oemParams, true),
          switched ? std::optional<std::uint16_t>(found) : std::nullopt);
}

void TSession::SaveConfigFile() {
    Open();
    std::uint16_t found = 0;
    check(m_engine->getConfigMode(found));
    check(m_engine->setConfigMode(ModePersistent));
    // The mode found above goes back after the save, whether it worked or not.
    check(m_engine->saveConfig(nullptr, nullptr, true), found);
}

int TSession::ConfigMode() {
    Open();
    std::uint16_t mode = 0;
    check(m_engine->getConfigMode(mode));
    return mode;
}

void TSession::SetConfigMode(int mode) {
    Open();
    // Checked before the cast, which would wrap a larger number into a valid-looking mode: 65537
    // would become 1.
    if (mode < 0 || mode > 0xFFFF) {
        refuse(QStringLiteral("Invalid configuration mode %1.").arg(mode));
    }
    check(m_engine->setConfigMode(static_cast<std::uint16_t>(mode)));
}

} // namespace brenmoor::platform
