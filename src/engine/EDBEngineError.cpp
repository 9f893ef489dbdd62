#include "engine/EDBEngineError.h"

namespace brenmoor::engine {

QString EDBEngineError::ComposeMessage(std::uint32_t status, const QStringList& texts) {
    QStringList distinct;
    for (const QString& text : texts) {
        if (!text.isEmpty() && !distinct.contains(text, Qt::CaseInsensitive)) {
            distinct.append(text);
        }
    }
    if (distinct.isEmpty()) {
        return QString::asprintf("BDE error $%.4x", static_cast<unsigned>(status));
    }
    return distinct.join(QStringLiteral("\r\n"));
}

EDBEngineError EDBEngineError::FromTexts(std::uint32_t status, const QStringList& texts) {
    return EDBEngineError(status, ComposeMessage(status, texts));
}

} // namespace brenmoor::engine
