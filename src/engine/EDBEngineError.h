#pragma once
// A failure reported by the database engine (or found by the session before the engine
// would have misread its input). The message is the engine's error texts, composed
// one distinct text per line; the texts stay apart for a caller that shows them its own way.

#include "core/Exception.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace brenmoor::engine {

class EDBEngineError : public core::Exception {
public:
    // status: the engine's status for the failed call.
    EDBEngineError(std::uint32_t status, const QString& message) : EDBEngineError(status, QStringList{message}) {}
    // texts: one per line of the message, CR LF between them.
    EDBEngineError(std::uint32_t status, QStringList texts)
        : Exception(texts.join(QStringLiteral("\r\n"))), m_status(status), m_texts(std::move(texts)) {}

    // The engine's texts for a failed status as the message: each distinct text once (letter
    // case ignored), lines joined by CR LF, no break after the last; "BDE error $xxxx" when
    // there is no text at all.
    static EDBEngineError FromTexts(std::uint32_t status, const QStringList& texts);

    std::uint32_t ErrorCode() const { return m_status; }
    // The message's lines.
    const QStringList& Texts() const { return m_texts; }

    // The line of the configuration file the failure is about, where there is one, for a
    // caller that names it as "FILE:LINE: reason".
    const std::optional<core::ErrorLine>& Line() const { return m_line; }
    EDBEngineError& SetLine(std::optional<core::ErrorLine> line) {
        m_line = std::move(line);
        return *this;
    }

private:
    std::uint32_t m_status = 0;
    QStringList m_texts;
    std::optional<core::ErrorLine> m_line;
};

} // namespace brenmoor::engine
