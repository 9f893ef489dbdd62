#include "desktop/DesktopRegistration.h"

#include "core/XdgPaths.h"
#include "desktop/CacheTools.h"
#include "desktop/DesktopFiles.h"
#include "desktop/MimeAppsFile.h"
#include "desktop/SyncState.h"
#include "desktop/SystemInstallation.h"

#include <QFileInfo>

#include <algorithm>

namespace brenmoor::desktop {

namespace {

struct Folders {
    QString dataHome;
    QString configHome;
    QString mime() const { return dataHome + QStringLiteral("/mime"); }
    QString applications() const { return dataHome + QStringLiteral("/applications"); }
    // The only folders a sync ever removes files from.
    QStringList owned() const {
        return {applications(), mime() + QStringLiteral("/packages"), dataHome + QStringLiteral("/icons")};
    }
};

// The caches are rebuilt when a file under them changed, or when they were never built.
core::Result<> refreshCaches(const Folders& folders, const DesktopPlan& plan, const QStringList& changed) {
    const auto changedUnder = [&changed](const QString& folder) {
        return std::any_of(changed.cbegin(), changed.cend(),
                           [&](const QString& path) { return DesktopFiles::isUnder(path, folder); });
    };
    const bool needMimeCache = plan.files.count(DesktopPlan::mimePackagePath(folders.dataHome)) != 0 &&
                               !QFileInfo::exists(folders.mime() + QStringLiteral("/mime.cache"));
    if (changedUnder(folders.mime()) || needMimeCache) {
        if (const core::Result<> r = CacheTools::updateMimeDatabase(folders.mime()); !r) {
            return r;
        }
    }
    // An installation's entry is in the system's cache: the user's folder needs one only
    // for entries of its own.
    const bool needDesktopCache =
        std::any_of(plan.files.cbegin(), plan.files.cend(),
                    [&](const auto& file) { return DesktopFiles::isUnder(file.first, folders.applications()); }) &&
        !QFileInfo::exists(folders.applications() + QStringLiteral("/mimeinfo.cache"));
    if (changedUnder(folders.applications()) || needDesktopCache) {
        return CacheTools::updateDesktopDatabase(folders.applications());
    }
    return {};
}

// Writes the plan, removes what the last sync wrote and the plan no longer holds, and
// rebuilds the caches; the record comes last, so that after a failure the next start
// tries again.
core::Result<> bringToDesktop(const Folders& folders, const DesktopPlan& plan, const QStringList& earlierFiles,
                              const QByteArray& fingerprint, bool takeDefault) {
    const core::Result<QStringList> written = DesktopFiles::writeAll(plan.files);
    if (!written) {
        return written.error();
    }
    const core::Result<QStringList> removed = DesktopFiles::removeStale(earlierFiles, plan.files, folders.owned());
    if (!removed) {
        return removed.error();
    }
    if (const core::Result<> r = refreshCaches(folders, plan, written.value() + removed.value()); !r) {
        return r;
    }
    if (const core::Result<> r =
            MimeAppsFile::apply(MimeAppsFile::path(folders.configHome), plan.associations, takeDefault);
        !r) {
        return r;
    }
    if (const core::Result<bool> r =
            DesktopFiles::writeIfChanged(SyncState::path(folders.dataHome), SyncState::text(fingerprint, plan));
        !r.ok()) {
        return r.error();
    }
    return {};
}

core::Result<> sync(registry::RegistryStore& store, DesktopRegistration::Mode mode, const QString& executablePath,
                    const DesktopRegistration::IconSource& ownIcon) {
    const Folders folders{.dataHome = core::XdgPaths::dataHome(), .configHome = core::XdgPaths::configHome()};
    const bool takeDefault = mode == DesktopRegistration::Mode::SetUp;
    const core::Result<std::vector<FileType>> registered = FileType::registered(store);
    if (!registered) {
        return registered.error();
    }
    const std::vector<FileType>& types = registered.value();
    const QStringList dataDirs = core::XdgPaths::dataDirs(folders.dataHome);
    const SystemMimeTypes system(dataDirs);
    const QString installation = SystemInstallation::folderFor(dataDirs, executablePath);
    const QByteArray fingerprint = SyncState::fingerprintOf(types, executablePath, static_cast<bool>(ownIcon),
                                                            folders.dataHome, folders.configHome, system, installation);

    const std::optional<SyncState> last = SyncState::read(SyncState::path(folders.dataHome));
    if (last && last->fingerprint == fingerprint && last->filesExist()) {
        // The desktop holds what the store says. A set-up run still claims the default,
        // which the user may have given to another application since.
        return takeDefault ? MimeAppsFile::apply(MimeAppsFile::path(folders.configHome), last->associations, true)
                           : core::Result<>();
    }
    DesktopPlan plan = DesktopPlan::make(types, executablePath, ownIcon, folders.dataHome, system);
    // Installed for the system, the program leaves no copy in the home, and takes back
    // those an earlier start (from a build tree, say) wrote: they would hide the installed
    // files. The associations stay, so that the set-up run still makes it the default.
    if (!installation.isEmpty()) {
        plan.leaveToInstallation(folders.dataHome, installation);
    }
    return bringToDesktop(folders, plan, last ? last->files : QStringList(), fingerprint, takeDefault);
}

QString sentence(const QString& reason) {
    QString r = reason.trimmed();
    if (!r.endsWith(QLatin1Char('.'))) {
        r += QLatin1Char('.');
    }
    return QStringLiteral("The file type could not be registered with the desktop: %1").arg(r);
}

} // namespace

core::Result<> DesktopRegistration::Sync(registry::RegistryStore& store, Mode mode, const QString& executablePath,
                                         const IconSource& ownIcon) {
    if (const core::Result<> result = sync(store, mode, executablePath, ownIcon); !result) {
        return core::fail(sentence(result.error().message()));
    }
    return {};
}

} // namespace brenmoor::desktop
