#include "desktop/SystemInstallation.h"

#include "core/ExecutablePath.h"
#include "desktop/DesktopEntry.h"
#include "desktop/DesktopNames.h"

#include <QFile>

namespace brenmoor::desktop {

namespace {
// Far more than an entry holds; a larger file is not read whole.
constexpr qint64 entryReadLimit = 1024 * 1024;
} // namespace

QString SystemInstallation::folderFor(const QStringList& dataDirs, const QString& executablePath) {
    for (const QString& dir : dataDirs) {
        QFile entry(dir + QStringLiteral("/applications/") + DesktopNames::ownDesktopId());
        if (!entry.open(QIODevice::ReadOnly)) {
            continue; // the desktop cannot read it either
        }
        const QString program = DesktopEntry::startedProgram(entry.read(entryReadLimit));
        return core::ExecutablePath::isSame(program, executablePath) ? dir : QString();
    }
    return {};
}

} // namespace brenmoor::desktop
