#pragma once
// Another writer of a file holding its lock: an update that waits, from a thread of its own,
// until release() or the end of the object. The constructor returns once the update holds the
// lock, or has failed to take it; holds() asks the kernel which, so a test that needs the lock
// held can say so rather than take it on trust.

#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace brenmoor::test {

class LockHolder {
public:
    explicit LockHolder(const QString& path) : m_folder(QFileInfo(path).absolutePath()) {
        std::future<void> taken = m_held.get_future();
        m_thread = std::thread([this, path, released = m_released.get_future()] {
            bool held = false;
            // A writer: asked without the lock, it wants to write, so that it is asked again
            // under the lock, where it waits and then keeps the file.
            int asked = 0;
            (void)core::AtomicFile(path).update(
                [&](const core::AtomicFile::Snapshot& now) -> core::Result<std::optional<QByteArray>> {
                    if (++asked == 1) {
                        return std::optional(now.bytes);
                    }
                    held = true;
                    m_held.set_value();
                    released.wait();
                    return std::nullopt;
                });
            if (!held) {
                m_held.set_value(); // never taken: holds() says so
            }
        });
        taken.wait();
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the folder's lock is taken now: another open of the folder cannot take it.
    bool holds() const {
        const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }

    void release() {
        if (m_thread.joinable()) {
            m_released.set_value();
            m_thread.join();
        }
    }

private:
    QString m_folder;
    std::promise<void> m_held;
    std::promise<void> m_released;
    std::thread m_thread;
};

} // namespace brenmoor::test
