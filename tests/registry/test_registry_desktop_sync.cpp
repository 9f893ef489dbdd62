// Drives the desktop side as a start of the program would, for the end-to-end test with
// the real desktop tools: registers ".gdb" for the given program in a store held in
// memory, then syncs the desktop in the given mode.
//   test_registry_desktop_sync setup|open PROGRAM

#include "registry/DesktopRegistration.h"
#include "test_registry_desktop_store.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("setup") && args[1] != QLatin1String("open"))) {
        std::fprintf(stderr, "usage: test_registry_desktop_sync setup|open PROGRAM\n");
        return 2;
    }
    const QString program = args[2];
    MemoryRegistryStore store;
    store.registerType(QStringLiteral(".gdb"), QStringLiteral("InterBase Database File"),
                       QStringLiteral("InterBase Database"), program);
    const auto icon = [](int size) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(size / 8, size / 8, size * 3 / 4, size * 3 / 4, QColor(30, 90, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    };
    QString error;
    const auto mode =
        args[1] == QLatin1String("setup") ? DesktopRegistration::Mode::SetUp : DesktopRegistration::Mode::Open;
    if (!DesktopRegistration::Sync(store, mode, program, icon, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
