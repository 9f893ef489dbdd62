#include "desktop/DesktopRegistration.h"

#include "core/AtomicFile.h"
#include "core/XdgPaths.h"
#include "desktop/CacheTools.h"
#include "desktop/DesktopEntry.h"
#include "desktop/MimeAppsList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <map>
#include <optional>

// A resource of a static library is registered by name, outside any namespace.
static void initDesktopResources() {
    Q_INIT_RESOURCE(desktop);
}

namespace brenmoor::desktop {

namespace {

using core::AtomicFile;

const QString entryPath = QStringLiteral("applications/brenmoor.desktop");
const QString desktopId = QStringLiteral("brenmoor.desktop");
const QString ownType = QStringLiteral("application/x-brenmoor-gdb");

// Files by their path under a data folder.
using Files = std::map<QString, QByteArray>;

// The files compiled in under a resource folder: the program's (its entry's template and
// its icon), or those of our own type (the MIME package and the type's icon).
Files compiledIn(const QString& folder) {
    static const bool registered = (initDesktopResources(), true);
    Q_UNUSED(registered);
    Files files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files[file.fileName().mid(folder.size() + 1)] = file.readAll();
    }
    return files;
}

const Files& programFiles() {
    static const Files files = compiledIn(QStringLiteral(":/desktop/program"));
    return files;
}

const Files& typeFiles() {
    static const Files files = compiledIn(QStringLiteral(":/desktop/type"));
    return files;
}

// What a start writes for program opening mimeType; the type's own files only for our type.
Files wantedFor(const QString& program, const QString& mimeType) {
    Files files = programFiles();
    files[entryPath] = entry::filled(files[entryPath], program, mimeType);
    if (mimeType == ownType) {
        files.insert(typeFiles().cbegin(), typeFiles().cend());
    }
    return files;
}

// A file's first limit bytes (all of it for -1); nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, qsizetype limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return limit < 0 ? file.readAll() : file.read(limit);
}

bool differs(const QString& dataHome, const Files& files) {
    return std::any_of(files.cbegin(), files.cend(), [&](const auto& file) {
        return readFile(dataHome + QLatin1Char('/') + file.first, file.second.size() + 1) != file.second;
    });
}

// Whether the entry the desktop finds first in the system's data folders is the one an
// installation of this very program holds: its files then serve the user.
bool installedForSystem(const QStringList& dataDirs, const QByteArray& entry) {
    for (const QString& dir : dataDirs) {
        if (const std::optional<QByteArray> installed =
                readFile(dir + QLatin1Char('/') + entryPath, entry.size() + 1)) {
            return *installed == entry;
        }
    }
    return false;
}

// A type the system already has for .gdb files, which the entry then opens instead of
// ours; our own when there is none.
QString systemType() {
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.gdb"))) {
        if (type.name() != ownType) {
            return type.name();
        }
    }
    return ownType;
}

// Writes what differs; the value lists the paths written.
core::Result<QStringList> writeAll(const QString& dataHome, const Files& files) {
    QStringList written;
    for (const auto& file : files) {
        const auto change = [&file](const AtomicFile::Snapshot& current) -> core::Result<std::optional<QByteArray>> {
            if (current.exists && current.bytes == file.second) {
                return std::nullopt;
            }
            return std::optional(file.second);
        };
        const core::Result<bool> result = AtomicFile(dataHome + QLatin1Char('/') + file.first).update(change);
        if (!result.ok()) {
            return result.error();
        }
        if (result.value()) {
            written << file.first;
        }
    }
    return written;
}

// Removes the files of ours that are not wanted, and only where their bytes are what a
// start writes (the entry for any program and type): a file the user wrote under one of
// these names stays. The value lists the paths removed.
core::Result<QStringList> removeUnwanted(const QString& dataHome, const Files& wanted) {
    QStringList removed;
    for (const Files* ours : {&programFiles(), &typeFiles()}) {
        for (const auto& [path, bytes] : *ours) {
            if (wanted.count(path) != 0) {
                continue;
            }
            const QString file = dataHome + QLatin1Char('/') + path;
            const bool isEntry = path == entryPath;
            const std::optional<QByteArray> onDisk = readFile(file, isEntry ? -1 : bytes.size() + 1);
            if (!onDisk || !(isEntry ? entry::isFilledIn(bytes, *onDisk) : *onDisk == bytes)) {
                continue;
            }
            if (!QFile::remove(file)) {
                return core::fail(QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(file)));
            }
            removed << path;
        }
    }
    return removed;
}

// A cache is rebuilt when a file under its folder changed, or when it was never built for
// files we want there.
core::Result<> refreshCaches(const QString& dataHome, const Files& wanted, const QStringList& changed) {
    const auto needed = [&](const QString& folder, const QString& cache) {
        const auto under = [&folder](const QString& path) { return path.startsWith(folder + QLatin1Char('/')); };
        return std::any_of(changed.cbegin(), changed.cend(), under) ||
               (std::any_of(wanted.cbegin(), wanted.cend(), [&](const auto& file) { return under(file.first); }) &&
                !QFileInfo::exists(dataHome + QLatin1Char('/') + folder + QLatin1Char('/') + cache));
    };
    struct Cache {
        QString folder;
        QString file;
        core::Result<> (*update)(const QString& folder);
    };
    for (const Cache& cache :
         {Cache{QStringLiteral("mime"), QStringLiteral("mime.cache"), &cachetools::updateMimeDatabase},
          Cache{QStringLiteral("applications"), QStringLiteral("mimeinfo.cache"), &cachetools::updateDesktopDatabase},
          Cache{QStringLiteral("icons/hicolor"), QStringLiteral("icon-theme.cache"), &cachetools::updateIconCache}}) {
        if (needed(cache.folder, cache.file)) {
            if (const core::Result<> r = cache.update(dataHome + QLatin1Char('/') + cache.folder); !r) {
                return r;
            }
        }
    }
    return {};
}

// The program as an application for mimeType in mimeapps.list; a file that already says so
// is neither locked nor written, and one that cannot be read as a list is left as it is.
core::Result<> associate(const QString& configHome, const QString& mimeType, bool takeDefault) {
    const QString path = configHome + QStringLiteral("/mimeapps.list");
    auto edit = [&](const AtomicFile::Snapshot& current) -> core::Result<std::optional<QByteArray>> {
        MimeAppsList list;
        if (const core::Result<> parsed = list.parse(current.bytes); !parsed) {
            return core::fail(QStringLiteral("%1 cannot be read as a list of applications (%2) and was left as it is")
                                  .arg(QDir::toNativeSeparators(path), parsed.error().message()));
        }
        if (takeDefault) {
            list.makeDefault(mimeType, desktopId);
        } else {
            list.addAssociation(mimeType, desktopId);
        }
        return list.changed() ? std::optional(list.bytes()) : std::nullopt;
    };
    if (const core::Result<bool> written = AtomicFile(path).update(edit); !written.ok()) {
        return written.error();
    }
    return {};
}

core::Result<> syncFiles(registration::Mode mode, const QString& program) {
    const QString dataHome = core::xdgpaths::dataHome();
    Files wanted = wantedFor(program, ownType);
    QString mimeType = ownType;
    QStringList changed;
    if (installedForSystem(core::xdgpaths::dataDirs(dataHome), wanted.at(entryPath))) {
        wanted.clear();
    } else if (differs(dataHome, wanted)) {
        // Only a start with something to write asks what the system calls a .gdb file.
        mimeType = systemType();
        if (mimeType != ownType) {
            wanted = wantedFor(program, mimeType);
        }
        const core::Result<QStringList> written = writeAll(dataHome, wanted);
        if (!written.ok()) {
            return written.error();
        }
        changed = written.value();
    }
    const core::Result<QStringList> removed = removeUnwanted(dataHome, wanted);
    if (!removed.ok()) {
        return removed.error();
    }
    changed += removed.value();
    if (const core::Result<> r = refreshCaches(dataHome, wanted, changed); !r) {
        return r;
    }
    return associate(core::xdgpaths::configHome(), mimeType, mode == registration::Mode::SetUp);
}

QString sentence(const QString& reason) {
    QString r = reason.trimmed();
    if (!r.endsWith(QLatin1Char('.'))) {
        r += QLatin1Char('.');
    }
    return QStringLiteral("The file type could not be registered with the desktop: %1").arg(r);
}

} // namespace

core::Result<> registration::sync(Mode mode, const QString& program) {
    if (const core::Result<> result = syncFiles(mode, program); !result) {
        return core::fail(sentence(result.error().message()));
    }
    return {};
}

} // namespace brenmoor::desktop
