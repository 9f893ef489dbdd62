#include "components/Pathlab.h"

#include "core/ControlPictures.h"
#include "core/PathShortener.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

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
    keepMarksWhole();
}

void TPathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        keepMarksWhole();
    }
}

// A label draws its first line from its top, at the face's ascent, and cuts what rises above:
// in Tahoma at 11 pixels the marks of Ö, É and Å stand one or two pixels above its ascent of 9.
// The text moves down by as much, into the room below the line; in a face where they fit (the
// bitmap face at a ratio of 1) nothing moves.
void TPathLabel::keepMarksWhole() {
    const QFontMetricsF metrics(font());
    const qreal above = -metrics.tightBoundingRect(QStringLiteral("\u00c5\u00c9\u00d6")).top() - metrics.ascent();
    setContentsMargins(0, std::max(0, int(std::ceil(above))), 0, 0);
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
