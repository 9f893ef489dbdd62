// Brings the desktop in line as a start of the given program would, for the end-to-end and
// proof tests. Says "loaded the MIME database" when the start did (its cache is mapped).
//   desktop_sync_tool setup|open PROGRAM

#include "core/LocaleNotice.h"
#include "desktop/DesktopRegistration.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace registration = brenmoor::desktop::registration;

int main(int argc, char** argv) {
    brenmoor::core::localenotice::hush();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("setup") && args[1] != QLatin1String("open"))) {
        std::fprintf(stderr, "usage: desktop_sync_tool setup|open PROGRAM\n");
        return 2;
    }
    const auto mode = args[1] == QLatin1String("setup") ? registration::Mode::SetUp : registration::Mode::Open;
    if (const auto synced = registration::sync(mode, args[2]); !synced) {
        std::fprintf(stderr, "%s\n", synced.error().message().toLocal8Bit().constData());
        return 1;
    }
    if (QFile maps(QStringLiteral("/proc/self/maps"));
        maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/mime/mime.cache")) {
        std::printf("loaded the MIME database\n");
    }
    return 0;
}
