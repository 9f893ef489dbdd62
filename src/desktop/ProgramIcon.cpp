#include "desktop/ProgramIcon.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// A resource of a static library is registered by name, outside any namespace.
static void initDesktopResources() {
    Q_INIT_RESOURCE(desktop);
}

namespace brenmoor::desktop {

// The icon holds 16 and 32 pixel images; other sizes are scaled from the nearest, keeping
// the pixels sharp when enlarging.
QByteArray ProgramIcon::png(int size) {
    static const bool registered = (initDesktopResources(), true);
    Q_UNUSED(registered);
    const QIcon icon(QStringLiteral(":/desktop/mainicon.ico"));
    QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    if (image.isNull()) {
        return {};
    }
    if (image.size() != QSize(size, size)) {
        const auto mode = image.width() < size ? Qt::FastTransformation : Qt::SmoothTransformation;
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, mode);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace brenmoor::desktop
