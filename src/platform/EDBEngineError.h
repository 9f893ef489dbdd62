#pragma once
// A failure reported by the database engine (or found by the session before the engine
// would have misread its input). The message is the engine's error texts, composed
// one distinct text per line.

#include "core/Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace brenmoor::platform {

class EDBEngineError : public core::Exception {
public:
    // status: the engine's status for the failed call.
    EDBEngineError(std::uint32_t status, const QString& message) : Exception(message), m_status(status) {}

    // The engine's texts for a failed status: each distinct text once (letter case
    // ignored), lines joined by CR LF, no break after the last; "BDE error $xxxx" when
    // there is no text at all.
    static QString ComposeMessage(std::uint32_t status, const QStringList& texts);
    // The same, as an exception.
    static EDBEngineError FromTexts(std::uint32_t status, const QStringList& texts);

    std::uint32_t ErrorCode() const { return m_status; }

private:
    std::uint32_t m_status = 0;
};

} // namespace brenmoor::platform
