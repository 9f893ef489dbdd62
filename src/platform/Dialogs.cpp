#include "platform/Dialogs.h"

#include "platform/EventSound.h"
#include "platform/WindowPlacement.h"

#include <QMessageBox>
#include <QPushButton>

namespace brenmoor::platform {

namespace {
// The box takes its final size in its show event, just before it is mapped: the moment
// to centre it, frame included.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        WindowPlacement::CentreOnScreen(*this);
    }
};

QString Title(Dialogs::Kind kind) {
    switch (kind) {
    case Dialogs::Kind::Information:
        return QStringLiteral("Information");
    case Dialogs::Kind::Warning:
        return QStringLiteral("Warning");
    case Dialogs::Kind::Error:
        return QStringLiteral("Error");
    }
    return {};
}
} // namespace

void Dialogs::MessageBeep(unsigned type) {
    EventSound::Play(type);
}

void Dialogs::ShowMessage(Kind kind, const QString& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning) {
        icon = QMessageBox::Warning;
    } else if (kind == Kind::Error) {
        icon = QMessageBox::Critical;
    }
    // No parent: the box is centred on the screen, as the program's boxes are.
    CentredMessageBox box(icon, Title(kind), text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText); // a path or an engine message is never markup
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

} // namespace brenmoor::platform
