#include "desktop/DesktopInstallation.h"

#include "desktop/CacheTools.h"
#include "desktop/DesktopFiles.h"
#include "desktop/DesktopPlan.h"
#include "desktop/ProgramIcon.h"

namespace brenmoor::desktop {

core::Result<QStringList> DesktopInstallation::write(const QString& dataDir, const QString& program,
                                                     const FileType& type) {
    // The system the package lands on is not known here: the type of our own is used.
    const DesktopPlan plan = DesktopPlan::make({type}, program, &ProgramIcon::png, dataDir, SystemMimeTypes());
    if (const core::Result<QStringList> written = DesktopFiles::writeAll(plan.files); !written) {
        return written.error();
    }
    QStringList files;
    for (const auto& entry : plan.files) {
        files << entry.first;
    }
    return files;
}

core::Result<> DesktopInstallation::updateCaches(const QString& dataDir) {
    // Each cache stands alone: one that fails does not keep the others from being built.
    QStringList problems;
    for (const core::Result<>& update : {CacheTools::updateMimeDatabase(dataDir + QStringLiteral("/mime")),
                                         CacheTools::updateDesktopDatabase(dataDir + QStringLiteral("/applications")),
                                         CacheTools::updateIconCache(dataDir + QStringLiteral("/icons/hicolor"))}) {
        if (!update) {
            problems << update.error().message();
        }
    }
    return problems.isEmpty() ? core::Result<>() : core::fail(problems.join(QStringLiteral("; ")));
}

} // namespace brenmoor::desktop
