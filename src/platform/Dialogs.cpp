#include "platform/Dialogs.h"

#include "platform/EventSound.h"
#include "platform/WindowPlacement.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace brenmoor::platform {

namespace {
// The box takes its final size in its show event, just before it is mapped: the moment
// to centre it, frame included.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        fitTitle();
        QMessageBox::showEvent(event);
        windowplacement::centreOnScreen(*this);
    }

private:
    // Window managers draw the title in bold beside the window's icon and its buttons, and
    // shorten it where the box is narrower ("Inf...ion"); Qt leaves room for a plain title only.
    // As the platform's own boxes widen to their title, a blank row makes the box as wide as the
    // title with room for an icon, three buttons and margins, each about as wide as the bar is
    // high. The title is measured in the box's own face, which its text has loaded already,
    // and given a fifth more for the bold letters: loading a bold face only to measure one
    // word cost the box a millisecond and a half. Qt sizes the box by its layout whenever it
    // shows it.
    void fitTitle() {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (grid == nullptr) {
            return;
        }
        const QFontMetrics metrics = fontMetrics();
        const int barHeight = metrics.height() * 3 / 2;
        const QMargins margins = grid->contentsMargins();
        const int width =
            metrics.horizontalAdvance(windowTitle()) * 6 / 5 + 6 * barHeight - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
};

// The box's icon and title for each kind.
std::pair<QMessageBox::Icon, QString> look(Dialogs::Kind kind) {
    switch (kind) {
    case Dialogs::Kind::Information:
        return {QMessageBox::Information, QStringLiteral("Information")};
    case Dialogs::Kind::Warning:
        return {QMessageBox::Warning, QStringLiteral("Warning")};
    case Dialogs::Kind::Error:
        return {QMessageBox::Critical, QStringLiteral("Error")};
    }
    return {QMessageBox::Information, {}};
}
} // namespace

void Dialogs::MessageBeep(unsigned type) {
    eventsound::play(type);
}

void Dialogs::showMessage(Kind kind, const QString& text) {
    const auto [icon, title] = look(kind);
    // No parent: the box is centred on the screen, as the program's boxes are.
    CentredMessageBox box(icon, title, text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText); // a path or an engine message is never markup
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

} // namespace brenmoor::platform
