#include "components/Pathlab.h"

#include "core/ControlPictures.h"
#include "core/PathShortener.h"

#include <QFontMetrics>

namespace brenmoor::components {

TPathLabel::TPathLabel(QWidget* owner) : QLabel(owner) {
    // A file name holding "<" or "&" is a name, never markup.
    setTextFormat(Qt::PlainText);
    try {
        if (owner != nullptr && owner->isWindow()) {
            // The height of one line such as "Aj|" (ascent plus descent) in the window's font.
            resize(width(), QFontMetrics(owner->font()).height());
        }
    } catch (...) {
        // The height is a nicety; the label keeps its default one.
    }
    // Marks the geometry as chosen, so that showing the label never fits it to its text
    // (Qt adjusts the size of a child shown without a layout unless it was resized).
    setAttribute(Qt::WA_Resized);
}

void TPathLabel::SetCaption(const QString& caption) {
    m_caption = caption;
    // The shortened text stays the label's name (what a screen reader reads matches the
    // screen); the full path is there for whoever asks for more.
    setAccessibleDescription(caption);
    setToolTip(caption);
    const QFontMetrics metrics = fontMetrics();
    setText(brenmoor::core::pathshortener::shorten(
        brenmoor::core::controlpictures::shown(caption), width(),
        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }));
}

} // namespace brenmoor::components
