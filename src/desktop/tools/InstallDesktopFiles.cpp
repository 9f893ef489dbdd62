// Run by `cmake --install`: writes the installation's desktop entry, MIME package and icons
// through the desktop library, so that they are the files a first start writes, and
// prints each file's path (for the install manifest).
//   brenmoor_desktop_install --data-dir DIR --program PATH --extension EXT --type-key KEY
//                            --description TEXT [--update-caches]

#include "desktop/DesktopInstallation.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using brenmoor::desktop::DesktopInstallation;
using brenmoor::desktop::FileType;

int main(int argc, char** argv) {
    // The icon is drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("share folder"), QStringLiteral("dir"));
    const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("installed program"),
                                     QStringLiteral("path"));
    const QCommandLineOption extension(QStringLiteral("extension"), QStringLiteral("file extension"),
                                       QStringLiteral("ext"));
    const QCommandLineOption typeKey(QStringLiteral("type-key"), QStringLiteral("file type"), QStringLiteral("key"));
    const QCommandLineOption description(QStringLiteral("description"), QStringLiteral("description"),
                                         QStringLiteral("text"));
    const QCommandLineOption updateCaches(QStringLiteral("update-caches"), QStringLiteral("rebuild the caches"));
    parser.addOptions({dataDir, program, extension, typeKey, description, updateCaches});
    parser.process(app);
    for (const QCommandLineOption* required : {&dataDir, &program, &extension, &typeKey, &description}) {
        if (parser.value(*required).isEmpty()) {
            std::fprintf(stderr, "brenmoor_desktop_install: --%s is missing\n", qPrintable(required->names().front()));
            return 2;
        }
    }

    const FileType type = FileType::openedBy(parser.value(program), parser.value(extension), parser.value(typeKey),
                                             parser.value(description));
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
