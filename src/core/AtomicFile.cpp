#include "core/AtomicFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenmoor::core {

int AtomicFile::Ops::access(const char* path, int mode) {
    return ::access(path, mode);
}

ssize_t AtomicFile::Ops::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int AtomicFile::Ops::fsync(int fd) {
    return ::fsync(fd);
}

int AtomicFile::Ops::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString failure(const QString& path, const QString& what, int err) {
    return QStringLiteral("%1: %2: %3").arg(QDir::toNativeSeparators(path), what, systemReason(err));
}

// A file descriptor closed when it goes out of scope; closing the folder's drops its lock.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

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

// 0, or the errno of the write that failed. A write that takes only part of the bytes
// (a disk filling up) is followed by another for the rest, which then gives the reason.
int writeAll(AtomicFile::Ops& ops, int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ops.write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        p += n;
        left -= n;
    }
    return 0;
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
// called under the lock, when no live writer has one. Only names of the exact pattern for
// this file count, and only regular files in its own folder.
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
// then fsyncs the folder (folder, open already) so that the rename itself survives a crash.
Result<> replaceAtomically(AtomicFile::Ops& ops, const QString& target, int folder, const QByteArray& bytes) {
    const QFileInfo info(target);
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

    QByteArray tmpl = QFile::encodeName(info.absolutePath()) + '/' + temporaryPrefix(info) + randomPart.toByteArray();
    Descriptor file;
    file.fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (file.fd < 0) {
        return fail(failure(target, QStringLiteral("cannot create a temporary file"), errno));
    }
    auto abandon = [&](const QString& what, int err) -> Result<> {
        ::unlink(tmpl.constData());
        return fail(failure(target, what, err));
    };
    if (const int err = writeAll(ops, file.fd, bytes); err != 0) {
        return abandon(QStringLiteral("cannot write"), err);
    }
    if (::fchmod(file.fd, mode) != 0) {
        return abandon(QStringLiteral("cannot set permissions"), errno);
    }
    if (ops.fsync(file.fd) != 0) {
        return abandon(QStringLiteral("cannot flush to disk"), errno);
    }
    const int closed = ::close(std::exchange(file.fd, -1));
    if (closed != 0) {
        return abandon(QStringLiteral("cannot write"), errno);
    }
    if (ops.rename(tmpl.constData(), targetName.constData()) != 0) {
        return abandon(QStringLiteral("cannot replace the file"), errno);
    }
    // The new file is in place whatever this gives: reporting a failure now would have the
    // caller take a change for lost that every reader already sees.
    (void)ops.fsync(folder);
    return {};
}

// When the folder last changed: each file a holder of the lock replaces changes it.
struct timespec changedAt(int folder) {
    struct stat st {};
    ::fstat(folder, &st);
    return st.st_mtim;
}

// Takes the lock on target's folder (open in folder.fd). Another holder is waited for in
// short pauses of random length, so that writers that start together do not retry in
// step. The wait is for one holder: while files in the folder keep being replaced, the
// lock is moving, and a writer behind a queue of others waits on instead of giving up.
Result<> lockFolder(const QString& target, const QString& dir, Descriptor& folder) {
    folder.fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        return fail(failure(dir, QStringLiteral("cannot lock the folder"), errno));
    }
    QDeadlineTimer deadline(AtomicFile::lockTimeoutMs);
    struct timespec seen = changedAt(folder.fd);
    while (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return fail(failure(dir, QStringLiteral("cannot lock the folder"), errno));
        }
        const struct timespec now = changedAt(folder.fd);
        if (now.tv_sec != seen.tv_sec || now.tv_nsec != seen.tv_nsec) {
            seen = now;
            deadline.setRemainingTime(AtomicFile::lockTimeoutMs);
        } else if (deadline.hasExpired()) {
            return fail(QStringLiteral("%1: another program kept the file locked for too long")
                            .arg(QDir::toNativeSeparators(target)));
        }
        QThread::msleep(QRandomGenerator::global()->bounded(5u, 50u));
    }
    return {};
}

} // namespace

AtomicFile::AtomicFile(QString path, std::shared_ptr<Ops> ops) : m_path(std::move(path)), m_ops(std::move(ops)) {
    if (!m_ops) {
        static const std::shared_ptr<Ops> system = std::make_shared<Ops>();
        m_ops = system;
    }
}

std::optional<AtomicFile::Stamp> AtomicFile::stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    const auto ns = [](const struct timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return Stamp{.device = st.st_dev,
                 .inode = st.st_ino,
                 .size = st.st_size,
                 .modifiedNs = ns(st.st_mtim),
                 .changedNs = ns(st.st_ctim)};
}

Result<AtomicFile::Snapshot> AtomicFile::read() const {
    // Taken before the read: a file replaced in between costs another read later, never a
    // stale answer.
    const std::optional<Stamp> stamp = stampOf(m_path);
    if (stamp && stamp == m_stamp) {
        return m_known;
    }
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
    m_stamp = stamp;
    m_known = out;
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
        if (!probe.isEmpty() && m_ops->access(QFile::encodeName(probe).constData(), W_OK) != 0) {
            return fail(failure(probe, QStringLiteral("may not be written"), errno));
        }
    }
    return {};
}

Result<bool> AtomicFile::update(const std::function<Edit(const Snapshot&)>& change, Look look) const {
    Snapshot seen;
    Edit first;
    if (look == Look::FirstWithoutLock) {
        Result<Snapshot> read = this->read();
        if (!read.ok()) {
            return read.error();
        }
        seen = std::move(read).value();
        first = change(seen);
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
    Descriptor folder;
    if (const Result<> locked = lockFolder(target, dir, folder); !locked) {
        return locked.error();
    }
    removeLeftovers(target);

    const Result<Snapshot> current = AtomicFile(target).read(); // afresh, not from this object's last read
    if (!current) {
        return current.error();
    }
    const Edit edit = look == Look::FirstWithoutLock && current.value() == seen ? first : change(current.value());
    switch (edit.kind) {
    case Edit::Kind::Keep:
        return false;
    case Edit::Kind::Fail:
        return fail(edit.error);
    case Edit::Kind::Write:
        break;
    }
    if (Result<> replaced = replaceAtomically(*m_ops, target, folder.fd, edit.bytes); !replaced) {
        return replaced.error();
    }
    // Still under the lock: the file is what was just written.
    m_stamp = stampOf(m_path);
    m_known = {.exists = true, .bytes = edit.bytes};
    return true;
}

} // namespace brenmoor::core
