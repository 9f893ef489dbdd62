// Drives the desktop side as a start of the program would, for the end-to-end tests:
// registers ".gdb" for the given program in a store held in memory, then syncs the
// desktop in the given mode with the program's own icon.
//   desktop_sync_tool setup|open PROGRAM

#include "MemoryRegistryStore.h"
#include "desktop/DesktopRegistration.h"
#include "desktop/ProgramIcon.h"

#include <QGuiApplication>
#include <cstdio>

using brenmoor::desktop::DesktopRegistration;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("setup") && args[1] != QLatin1String("open"))) {
        std::fprintf(stderr, "usage: desktop_sync_tool setup|open PROGRAM\n");
        return 2;
    }
    const QString program = args[2];
    MemoryRegistryStore store;
    store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                       QStringLiteral("InterBase Database"), program);
    const auto mode =
        args[1] == QLatin1String("setup") ? DesktopRegistration::Mode::SetUp : DesktopRegistration::Mode::Open;
    if (const auto synced = DesktopRegistration::Sync(store, mode, program, &brenmoor::desktop::ProgramIcon::png);
        !synced) {
        std::fprintf(stderr, "%s\n", synced.error().message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
