// Run by `cmake --install`: writes the installation's desktop entry, MIME package and icons
// through the desktop library, so that they are the files a first start writes, and
// prints each file's path (for the install manifest). The file type is the one the window
// registers at every start, read from the window itself.
//   brenmoor_desktop_install --data-dir DIR --program PATH [--update-caches]

#include "app/Unit1.h"
#include "components/ShellExt.h"
#include "desktop/DesktopInstallation.h"
#include "platform/Dialogs.h"
#include "platform/TSession.h"
#include "registry/RegFileStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

using brenmoor::desktop::DesktopInstallation;
using brenmoor::desktop::FileType;

int main(int argc, char** argv) {
    // The icon is drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("share folder"), QStringLiteral("dir"));
    const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("installed program"),
                                     QStringLiteral("path"));
    const QCommandLineOption updateCaches(QStringLiteral("update-caches"), QStringLiteral("rebuild the caches"));
    parser.addOptions({dataDir, program, updateCaches});
    parser.process(app);
    for (const QCommandLineOption* required : {&dataDir, &program}) {
        if (parser.value(*required).isEmpty()) {
            std::fprintf(stderr, "brenmoor_desktop_install: --%s is missing\n", qPrintable(required->names().front()));
            return 2;
        }
    }

    // The window is made but never shown, and registers nothing: only its settings are read,
    // so its store, session and boxes are never used.
    brenmoor::registry::RegFileStore store{QString()};
    brenmoor::platform::TSession session;
    brenmoor::platform::Dialogs dialogs;
    const brenmoor::app::TfMain form({}, {store, session, dialogs});
    const brenmoor::components::TShellExt& ext = *form.ShellExt1;
    const FileType type =
        FileType::openedBy(parser.value(program), ext.Extension(), ext.ExtDescription(), ext.FileDescription());
    const auto files = DesktopInstallation::write(parser.value(dataDir), parser.value(program), type);
    if (!files) {
        std::fprintf(stderr, "brenmoor_desktop_install: %s\n", qPrintable(files.error().message()));
        return 1;
    }
    for (const QString& file : files.value()) {
        std::printf("%s\n", file.toLocal8Bit().constData());
    }
    if (parser.isSet(updateCaches)) {
        if (const auto updated = DesktopInstallation::updateCaches(parser.value(dataDir)); !updated) {
            // The files are in place; a desktop without fresh caches still reads them.
            std::fprintf(stderr, "brenmoor_desktop_install: warning: %s\n", qPrintable(updated.error().message()));
        }
    }
    return 0;
}
