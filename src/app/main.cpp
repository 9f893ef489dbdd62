// Brenmoor: registers the .gdb file type, and with a database path opens the window that
// creates an alias for it.

#include "Unit1.h"
#include "core/LocaleNotice.h"
#include "engine/TSession.h"
#include "platform/Dialogs.h"
#include "registry/RegFileStore.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QIcon>
#include <QList>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The first argument is the database path and the rest is ignored, whatever it looks
    // like: a database may well be called "-platform" or "-reverse". Qt sees none of them
    // and takes its own settings from the environment (QT_QPA_PLATFORM, DISPLAY, ...).
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    char fallbackName[] = "brenmoor";
    char* programOnly[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int programOnlyCount = 1;

    // Without a display Qt would abort with advice to reinstall; a platform named in
    // QT_QPA_PLATFORM (offscreen, ...) needs none.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("brenmoor: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return 1;
    }
    brenmoor::core::localenotice::hush();
    QApplication application(programOnlyCount, programOnly);
    // Not the display name, which Qt appends to the title of every other window.
    QApplication::setApplicationName(QStringLiteral("Brenmoor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brenmoor"));

    // What the window works with, for as long as it lives.
    brenmoor::registry::RegFileStore store(brenmoor::registry::RegistryStore::defaultPath());
    brenmoor::engine::TSession session;
    brenmoor::platform::Dialogs dialogs;

    // The set-up run never shows the window, only a box in the default face: loading the
    // window's own face as well cost that run two milliseconds.
    const QFont face = arguments.isEmpty() ? QApplication::font() : brenmoor::app::TfMain::windowFont();
    brenmoor::app::TfMain fMain(arguments, {store, session, dialogs}, face);
    QApplication::setWindowIcon(fMain.windowIcon());
    fMain.FormCreate();
    if (fMain.terminateRequested()) {
        return fMain.exitCode();
    }
    fMain.centreOnScreen();
    fMain.show();
    QApplication::exec();
    return 0;
}
