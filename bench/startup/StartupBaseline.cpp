// The floor that Brenmoor's start-up is measured against: a Qt window with the same
// controls, built from the same description and pictures, and, without an argument, the
// same information box in its place, with none of the program's own work (no font file,
// no registration, no arguments read beyond their number).

#include "components/Pathlab.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

using namespace brenmoor::components;

int main(int argc, char* argv[]) {
    const bool withPath = argc > 1;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenmoor"));
    // Built on both paths, as the program builds its window before it knows which it takes.
    QWidget window;
    Ui::TfMain ui;
    ui.setupUi(&window);
    if (!withPath) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("Brenmoor has been successfully setup."), QMessageBox::Ok);
        box.exec();
        return 0;
    }
    window.show();
    return QApplication::exec();
}
