// Brenmoor: registers the .gdb file type, and with a database path opens the window that
// creates an alias for it.

#include "Unit1.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>

int main(int argc, char* argv[]) {
    // Taken before QApplication removes the options it knows: a database may well be
    // called "-style" or "-reverse".
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }

    QApplication application(argc, argv);
    // Not the display name, which Qt appends to the title of every other window.
    QApplication::setApplicationName(QStringLiteral("Brenmoor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brenmoor"));

    brenmoor::app::TfMain fMain(arguments);
    QApplication::setWindowIcon(fMain.windowIcon());
    fMain.FormCreate();
    if (fMain.TerminateRequested()) {
        return fMain.ExitCode();
    }
    fMain.CentreOnScreen();
    fMain.show();
    QApplication::exec();
    return 0;
}
