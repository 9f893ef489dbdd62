/*
 * Swaps characters one for one in a copy, so length and positions stay the same.
 */
#include "core/ControlPictures.h"

namespace brenmoor::core::controlpictures {

QString shown(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            // A tab, 0x09, becomes U+2409; 0x7F lies outside this rule.
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(char16_t(0x2421));
        } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator) {
            c = QChar(char16_t(0x2424));
        }
    }
    return shown;
}

} // namespace brenmoor::core::controlpictures
