#pragma once
// Another writer of a file holding its lock: an update that waits, from a thread of its own,
// until release() or the end of the object. The lock is taken when the constructor returns.

#include "core/AtomicFile.h"

#include <QString>

#include <future>
#include <thread>

namespace brenmoor::test {

class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        std::future<void> taken = m_held.get_future();
        m_thread = std::thread([this, path, released = m_released.get_future()] {
            bool held = false;
            (void)core::AtomicFile(path).update([&](const core::AtomicFile::Snapshot&) {
                held = true;
                m_held.set_value();
                released.wait();
                return core::AtomicFile::Edit::keep();
            });
            if (!held) {
                m_held.set_value(); // never taken: the test's own checks say so
            }
        });
        taken.wait();
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void release() {
        if (m_thread.joinable()) {
            m_released.set_value();
            m_thread.join();
        }
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_released;
    std::thread m_thread;
};

} // namespace brenmoor::test
