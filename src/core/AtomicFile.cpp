#include "core/AtomicFile.h"

#include "core/FileFaults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenmoor::core {

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString failure(const QString& path, const QString& what, int err) {
    return QStringLiteral("%1: %2: %3").arg(QDir::toNativeSeparators(path), what, systemReason(err));
}

// The file that a write replaces: the target of a symbolic link, so the link survives.
QString replacedFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) {
            return target;
        }
    }
    return path;
}

// The deepest folder on the path that exists already.
QString nearestExistingFolder(const QString& file) {
    QString dir = QFileInfo(file).absolutePath();
    while (!QFileInfo::exists(dir)) {
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir) {
            break;
        }
        dir = parent;
    }
    return dir;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The temporary files of a write are ".<name>.XXXXXX" beside the file, as mkstemp fills in
// the X's with letters and digits.
constexpr QByteArrayView randomPart = "XXXXXX";

QByteArray temporaryPrefix(const QFileInfo& target) {
    return '.' + QFile::encodeName(target.fileName()) + '.';
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Removes the temporary files that writers of target left behind when they were killed;
// called under the file's lock, when no live writer has one. Only names of the exact
// pattern for this file count, and only regular files in its own folder.
void removeLeftovers(const QString& target) {
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = temporaryPrefix(info);
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.size() != prefix.size() + randomPart.size() || !name.startsWith(prefix) ||
            !std::all_of(name.begin() + prefix.size(), name.end(), isAsciiLetterOrDigit)) {
            continue;
        }
        const QByteArray path = folder + '/' + name.toByteArray();
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::unlink(path.constData()); // a failure leaves it for the next update
        }
    }
    ::closedir(dir);
}

// Writes bytes to a temporary file beside target, fsyncs it and renames it over target,
// then fsyncs the folder so that the rename itself survives a crash.
Result<> replaceAtomically(const QString& target, const QByteArray& bytes) {
    const QFileInfo info(target);
    const QString dir = info.absolutePath(); // update() has made it
    mode_t mode = 0644;
    struct stat st {};
    const QByteArray targetName = QFile::encodeName(target);
    if (::stat(targetName.constData(), &st) == 0) {
        mode = st.st_mode & 07777; // keep the file's permissions
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    QByteArray tmpl = QFile::encodeName(dir) + '/' + temporaryPrefix(info) + randomPart.toByteArray();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        return fail(failure(target, QStringLiteral("cannot create a temporary file"), errno));
    }
    auto abandon = [&](const QString& what, int err) -> Result<> {
        ::close(fd);
        ::unlink(tmpl.constData());
        return fail(failure(target, what, err));
    };

    if (const int err = FileFaults::injected(FileOp::Write, target)) {
        return abandon(QStringLiteral("cannot write"), err);
    }
    if (!writeAll(fd, bytes)) {
        return abandon(QStringLiteral("cannot write"), errno);
    }
    if (::fchmod(fd, mode) != 0) {
        return abandon(QStringLiteral("cannot set permissions"), errno);
    }
    if (const int err = FileFaults::injected(FileOp::Sync, target)) {
        return abandon(QStringLiteral("cannot flush to disk"), err);
    }
    if (::fsync(fd) != 0) {
        return abandon(QStringLiteral("cannot flush to disk"), errno);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return fail(failure(target, QStringLiteral("cannot write"), err));
    }
    int renameErr = FileFaults::injected(FileOp::Rename, target);
    if (renameErr == 0 && ::rename(tmpl.constData(), targetName.constData()) != 0) {
        renameErr = errno;
    }
    if (renameErr != 0) {
        ::unlink(tmpl.constData());
        return fail(failure(target, QStringLiteral("cannot replace the file"), renameErr));
    }
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

// A writer killed between creating its lock file and writing its name into it leaves a file
// QLockFile cannot read, and takes for stale only when it is half a minute old. Every holder
// keeps a system lock on the file, and a live writer fills it within microseconds: a file
// that nobody holds and that has stayed unreadable for a few seconds was abandoned.
constexpr time_t abandonedAfterSeconds = 2;

void removeAbandoned(const QString& lockPath) {
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat held {};
    struct stat now {};
    qint64 pid = 0;
    QString host;
    QString application;
    // Removed while this process holds the system lock, and only the file it holds.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 &&
        held.st_ino == now.st_ino && held.st_dev == now.st_dev &&
        ::time(nullptr) - held.st_mtime > abandonedAfterSeconds &&
        !QLockFile(lockPath).getLockInfo(&pid, &host, &application)) {
        ::unlink(name.constData());
    }
    ::close(fd);
}

// Waits for the lock in short pauses of random length. Qt's own wait doubles its pause up to
// seconds, so writers that start together retry in step, one of them wins each round, and
// most time out although the file is free most of the time. The wait is for one holder:
// when the lock changes hands the file is moving, and a writer behind a queue of others that
// each finish waits on instead of giving up.
bool acquire(QLockFile& lock, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    qint64 holder = 0;
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError) {
            return false;
        }
        qint64 pid = 0;
        QString host;
        QString application;
        const bool named = lock.getLockInfo(&pid, &host, &application);
        if (!named) {
            removeAbandoned(lock.fileName());
        }
        // Qt takes a stale lock over under a second lock file, which a writer killed there
        // leaves behind as well.
        removeAbandoned(lock.fileName() + QStringLiteral(".rmlock"));
        if (named && pid != holder) {
            holder = pid;
            deadline.setRemainingTime(timeoutMs);
        } else if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(5u, 50u));
    }
    return true;
}

// Why a lock file cannot be made: QLockFile does not say, so the same steps are tried again
// (create, write) and the system's reason taken from them; 0 when they succeed now.
int lockFileError(const QString& lockPath) {
    const QByteArray name = QFile::encodeName(lockPath + QStringLiteral(".probe"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return errno;
    }
    int err = 0;
    if (::write(fd, "0\n", 2) != 2 || ::fsync(fd) != 0) {
        err = errno ? errno : EIO;
    }
    ::close(fd);
    ::unlink(name.constData());
    return err;
}

} // namespace

AtomicFile::AtomicFile(QString path) : m_path(std::move(path)) {}

Result<AtomicFile::Snapshot> AtomicFile::read() const {
    Snapshot out;
    QFile file(m_path);
    if (!file.exists()) {
        return out;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("%1: cannot read: %2").arg(QDir::toNativeSeparators(m_path), file.errorString()));
    }
    out.exists = true;
    out.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(QStringLiteral("%1: cannot read: %2").arg(QDir::toNativeSeparators(m_path), file.errorString()));
    }
    return out;
}

Result<> AtomicFile::canWrite() const {
    const QString target = replacedFile(m_path);
    const bool exists = QFileInfo::exists(target);
    // Replacing a file needs the right to write its folder; the file's own write bit is
    // what the user set to say "leave this alone", so it counts too.
    const QString folder = nearestExistingFolder(target);
    const QString probes[] = {folder, exists ? target : QString()};
    for (const QString& probe : probes) {
        if (probe.isEmpty()) {
            continue;
        }
        int err = FileFaults::injected(FileOp::Access, probe);
        if (err == 0 && ::access(QFile::encodeName(probe).constData(), W_OK) != 0) {
            err = errno;
        }
        if (err != 0) {
            return fail(failure(probe, QStringLiteral("may not be written"), err));
        }
    }
    return {};
}

Result<bool> AtomicFile::update(const std::function<Edit(const Snapshot&)>& change, Look look) const {
    if (look == Look::FirstWithoutLock) {
        const Result<Snapshot> seen = read();
        if (!seen.ok()) {
            return seen.error();
        }
        const Edit first = change(seen.value());
        if (first.kind == Edit::Kind::Keep) {
            return false;
        }
        if (first.kind == Edit::Kind::Fail) {
            return fail(first.error);
        }
    }
    const QString target = replacedFile(m_path);
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir)) {
        return fail(failure(dir, QStringLiteral("cannot create the folder"), errno ? errno : EACCES));
    }
    const QString lockPath = target + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (!acquire(lock, lockTimeoutMs)) {
        if (lock.error() == QLockFile::LockFailedError) {
            return fail(QStringLiteral("%1: another program kept the file locked for too long")
                            .arg(QDir::toNativeSeparators(target)));
        }
        const int err = lockFileError(lockPath);
        return fail(err != 0 ? failure(target, QStringLiteral("cannot create the lock file"), err)
                             : QStringLiteral("%1: cannot create the lock file").arg(QDir::toNativeSeparators(target)));
    }
    removeLeftovers(target);

    const Result<Snapshot> current = AtomicFile(target).read();
    if (!current) {
        return current.error();
    }
    const Edit edit = change(current.value());
    switch (edit.kind) {
    case Edit::Kind::Keep:
        return false;
    case Edit::Kind::Fail:
        return fail(edit.error);
    case Edit::Kind::Write:
        break;
    }
    if (Result<> replaced = replaceAtomically(target, edit.bytes); !replaced) {
        return replaced.error();
    }
    return true;
}

} // namespace brenmoor::core
