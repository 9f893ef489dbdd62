#pragma once
// File operations for an AtomicFile that fail where a test says, as only the system makes
// them fail for real: a folder refused to root, a failing fsync or rename, a full disk. A
// refused write of more than one byte first takes half of them, as a disk that fills up
// part-way does, and fails on the rest. Every call is recorded in order with the path it
// works on, so that a test can see what a power cut would find.

#include "core/AtomicFile.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brenmoor::test {

class FailingFileOps : public core::AtomicFile::Ops {
public:
    enum class Call { Access, Write, Sync, Rename };
    // The errno a call fails with, or 0 to let the system make it. path is the file asked
    // about (Access), written or synced (Write, Sync: the file the descriptor has open), or
    // replaced (Rename).
    using Rule = std::function<int(Call call, const QString& path)>;

    // A call as made: for a rename, path is the file moved and to where it went.
    struct Record {
        Call call;
        QString path;
        QString to;
        bool operator==(const Record&) const = default;
    };

    explicit FailingFileOps(Rule rule = [](Call, const QString&) { return 0; }) : m_rule(std::move(rule)) {}

    // Every call of that kind fails with err.
    static std::shared_ptr<FailingFileOps> failing(Call call, int err) {
        return std::make_shared<FailingFileOps>([call, err](Call c, const QString&) { return c == call ? err : 0; });
    }

    std::vector<Record> calls;

    int access(const char* path, int mode) override {
        return refused(Call::Access, QFile::decodeName(path)) ? -1 : Ops::access(path, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        const QString path = openedFile(fd);
        calls.push_back({Call::Write, path, {}});
        const int err = m_rule(Call::Write, path);
        if (err != 0 && size > 1 && !m_partWritten) {
            m_partWritten = true;
            return Ops::write(fd, data, size / 2);
        }
        m_partWritten = false;
        if (err != 0) {
            errno = err;
            return -1;
        }
        return Ops::write(fd, data, size);
    }
    int fsync(int fd) override { return refused(Call::Sync, openedFile(fd)) ? -1 : Ops::fsync(fd); }
    int rename(const char* from, const char* to) override {
        return refused(Call::Rename, QFile::decodeName(to), QFile::decodeName(from)) ? -1 : Ops::rename(from, to);
    }

private:
    static QString openedFile(int fd) { return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)); }

    // Records the call (a rename as from -> path) and says whether the rule refuses it.
    bool refused(Call call, const QString& path, const QString& from = {}) {
        if (call != Call::Access) {
            calls.push_back(from.isEmpty() ? Record{call, path, {}} : Record{call, from, path});
        }
        if (const int err = m_rule(call, path)) {
            errno = err;
            return true;
        }
        return false;
    }

    Rule m_rule;
    bool m_partWritten = false;
};

} // namespace brenmoor::test
