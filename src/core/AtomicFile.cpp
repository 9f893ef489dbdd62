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

// The temporary files of a write are ".<name>.XXXXXX" beside the file, the X's filled in
// with letters and digits (as mkstemp does).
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

// Creates the temporary file for target: a fresh name of the pattern removeLeftovers knows,
// in target's folder (tmpl ends in the X's, which it fills in). A new file gets the
// permissions 0666 leaves under the process's umask, applied by the kernel as it creates the
// file, so the umask is never changed to be read: other threads may be creating files.
int createTemporary(QByteArray& tmpl, mode_t mode) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype first = tmpl.size() - randomPart.size();
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = first; i < tmpl.size(); ++i) {
            tmpl[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        }
        const int fd = ::open(tmpl.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1; // errno is EEXIST
}

// Writes bytes to a temporary file beside target, fsyncs it and renames it over target,
// then fsyncs the folder (folder, open already) so that the rename itself survives a crash.
Result<> replaceAtomically(AtomicFile::Ops& ops, const QString& target, int folder, const QByteArray& bytes) {
    const QFileInfo info(target);
    struct stat st {};
    const QByteArray targetName = QFile::encodeName(target);
    // An existing file keeps its permissions: its copy is made for its owner alone and given
    // them before any byte is in it.
    const bool exists = ::stat(targetName.constData(), &st) == 0;

    QByteArray tmpl = QFile::encodeName(info.absolutePath()) + '/' + temporaryPrefix(info) + randomPart.toByteArray();
    Descriptor file;
    file.fd = createTemporary(tmpl, exists ? 0600 : 0666);
    if (file.fd < 0) {
        return fail(failure(target, QStringLiteral("cannot create a temporary file"), errno));
    }
    auto abandon = [&](const QString& what, int err) -> Result<> {
        ::unlink(tmpl.constData());
        return fail(failure(target, what, err));
    };
    if (exists && ::fchmod(file.fd, st.st_mode & 07777) != 0) {
        return abandon(QStringLiteral("cannot set permissions"), errno);
    }
    if (const int err = writeAll(ops, file.fd, bytes); err != 0) {
        return abandon(QStringLiteral("cannot write"), err);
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

// Makes a folder and those above it that are missing: 0, or the errno of the step that failed.
int makeFolders(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    for (qsizetype end = path.indexOf('/', 1); end != -1; end = path.indexOf('/', end + 1)) {
        if (::mkdir(path.left(end).constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (::mkdir(path.constData(), 0777) == 0) {
        return 0;
    }
    // Something under that name already: a folder will do, and so does a symbolic link to one
    // (as dotfile managers make); a dangling link fails with the reason its target gives.
    const int err = errno;
    if (err != EEXIST) {
        return err;
    }
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        return errno;
    }
    return S_ISDIR(st.st_mode) ? 0 : err;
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

// Whether the open file holds exactly bytes, read in small pieces: the same file read whole
// again costs a fresh buffer, whose page faults take longer than the reading itself.
bool holds(QFile& file, const QByteArray& bytes) {
    char piece[1 << 16];
    qsizetype at = 0;
    for (;;) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n <= 0) {
            return n == 0 && at == bytes.size();
        }
        if (n > bytes.size() - at || std::memcmp(piece, bytes.constData() + at, size_t(n)) != 0) {
            return false;
        }
        at += n;
    }
}

} // namespace

AtomicFile::AtomicFile(QString path, std::shared_ptr<Ops> ops) : m_path(std::move(path)), m_ops(std::move(ops)) {
    if (!m_ops) {
        static const std::shared_ptr<Ops> system = std::make_shared<Ops>();
        m_ops = system;
    }
}

Result<AtomicFile::Snapshot> AtomicFile::read() const {
    QFile file(m_path);
    if (!file.exists()) {
        m_seen = {};
        return m_seen;
    }
    const auto cannotRead = [&] {
        return fail(QStringLiteral("%1: cannot read: %2").arg(QDir::toNativeSeparators(m_path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return cannotRead();
    }
    if (m_seen.exists && file.size() == m_seen.bytes.size() && holds(file, m_seen.bytes)) {
        return m_seen;
    }
    Snapshot out;
    out.exists = true;
    out.bytes = file.seek(0) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        return cannotRead();
    }
    m_seen = out;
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

Result<bool> AtomicFile::update(const Change& change) const {
    const Result<Snapshot> seen = read();
    if (!seen) {
        return seen.error();
    }
    Result<std::optional<QByteArray>> edit = change(seen.value());
    if (!edit || !edit.value()) {
        return edit ? Result<bool>(false) : edit.error();
    }
    const QString target = replacedFile(m_path);
    const QString dir = QFileInfo(target).absolutePath();
    if (const int err = makeFolders(dir); err != 0) {
        return fail(failure(dir, QStringLiteral("cannot create the folder"), err));
    }
    Descriptor folder;
    if (const Result<> locked = lockFolder(target, dir, folder); !locked) {
        return locked.error();
    }
    removeLeftovers(target);

    const Result<Snapshot> current = read();
    if (!current) {
        return current.error();
    }
    // The first answer stands for the same bytes: asking again would only repeat its work.
    if (current.value() != seen.value()) {
        edit = change(current.value());
        if (!edit || !edit.value()) {
            return edit ? Result<bool>(false) : edit.error();
        }
    }
    if (Result<> replaced = replaceAtomically(*m_ops, target, folder.fd, *edit.value()); !replaced) {
        return replaced.error();
    }
    m_seen = {true, *edit.value()};
    return true;
}

} // namespace brenmoor::core
