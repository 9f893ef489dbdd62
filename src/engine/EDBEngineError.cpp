/*
 * Builds the exception from the engine's texts in their given order; of texts differing only in
 * letter case, the first spelling stays.
 */
#include "engine/EDBEngineError.h"

namespace brenmoor::engine {

EDBEngineError EDBEngineError::FromTexts(std::uint32_t status, const QStringList& texts) {
    QStringList distinct;
    for (const QString& text : texts) {
        if (!text.isEmpty() && !distinct.contains(text, Qt::CaseInsensitive)) {
            distinct.append(text);
        }
    }
    if (distinct.isEmpty()) {
        // Zero-padded to at least four lowercase hex digits: status 10 gives "BDE error $000a".
        return EDBEngineError(status, QString::asprintf("BDE error $%.4x", static_cast<unsigned>(status)));
    }
    return EDBEngineError(status, distinct);
}

} // namespace brenmoor::engine
