#pragma once
// Another writer of a file holding its lock, the kernel's lock (flock) on the file's folder,
// as core::AtomicFile takes it: held from the constructor until release() or the end of the
// object. holds() asks the kernel whether it is held, so a test that needs the lock held can
// say so rather than take it on trust.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brenmoor::test {

// The folder of path opened and locked, or -1.
inline int lockFolderOf(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the lock of path's folder is taken now: another open of the folder cannot take it.
inline bool folderLocked(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

class LockHolder {
public:
    explicit LockHolder(const QString& path) : m_path(path), m_fd(lockFolderOf(path)) {}
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return folderLocked(m_path); }

    void release() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    QString m_path;
    int m_fd;
};

} // namespace brenmoor::test
