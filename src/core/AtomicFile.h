#pragma once
// A file that is only ever replaced whole: every change is made under an inter-process
// lock, on a fresh read of the file, and lands through a temporary file in the same
// folder that is fsynced and renamed over the old one. Readers never see half a file,
// and two writers never lose each other's changes.
//
// The lock is the kernel's lock (flock) on the file's folder: it needs no right to write
// and leaves nothing behind, and the kernel drops it when its holder ends, however it ends.
// Writers of other files in the same folder take turns with it too.

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace brenmoor::core {

class AtomicFile {
public:
    // The file as it stands on disk; a missing file is not an error.
    struct Snapshot {
        bool exists = false;
        QByteArray bytes;
        bool operator==(const Snapshot&) const = default;
    };

    // What a change decides after seeing the current file.
    struct Edit {
        enum class Kind { Keep, Write, Fail };
        Kind kind = Kind::Keep;
        QByteArray bytes; // with Write
        QString error;    // with Fail: why the change could not be made
        static Edit keep() { return {}; }
        static Edit write(QByteArray b) { return {Kind::Write, std::move(b), {}}; }
        static Edit fail(QString why) { return {Kind::Fail, {}, std::move(why)}; }
    };

    // The system calls through which the right to write is asked and a file replaced, each
    // behaving as the call of its name (-1 and errno on failure): the temporary file's
    // writes and fsync, the rename, the folder's fsync. Tests give their own to fail where
    // only the system fails for real (a folder refused to root, a failing fsync or rename, a
    // disk that fills up part-way through a write) and to see the order a power cut needs.
    class Ops {
    public:
        virtual ~Ops() = default;
        virtual int access(const char* path, int mode);
        virtual ssize_t write(int fd, const void* data, size_t size);
        virtual int fsync(int fd);
        virtual int rename(const char* from, const char* to);
    };

    // Without ops, the system's own calls.
    explicit AtomicFile(QString path, std::shared_ptr<Ops> ops = nullptr);

    // The path as given; a symbolic link is followed when the file is replaced, so that
    // the link stays and the file it points at gets the new content.
    const QString& path() const { return m_path; }

    // Reads the whole file without taking the lock (the file is never half written). While
    // the file's identity, size and times are those of the last read or write through this
    // object, that one's bytes serve without reading the file again.
    Result<Snapshot> read() const;

    // Whether this process may replace the file: the file itself when it exists, else the
    // nearest folder on its path that exists.
    Result<> canWrite() const;

    // Locks, re-reads, lets change decide, and writes atomically when it asks to.
    // Folders on the path are created when a write needs them. The value tells whether
    // the file was written. Once locked, it removes the temporary files that writers of
    // this file killed while writing left beside it.
    //
    // With Look::FirstWithoutLock, change first sees the file as read without the lock, and
    // when it keeps the file nothing is locked or written: an unchanged file costs one read.
    // Under the lock change is asked again only when the file has changed since.
    enum class Look { UnderLock, FirstWithoutLock };
    Result<bool> update(const std::function<Edit(const Snapshot&)>& change, Look look = Look::UnderLock) const;

    // How long update() waits while another process holds the lock and nothing in the folder
    // changes; each file that a holder replaces there starts the wait again, so that a writer
    // behind a queue of others waits its turn.
    static constexpr int lockTimeoutMs = 10000;

private:
    // What a rename or a rewrite of the file changes.
    struct Stamp {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const QString& path);

    QString m_path;
    std::shared_ptr<Ops> m_ops;
    mutable std::optional<Stamp> m_stamp; // of the file as m_known holds it
    mutable Snapshot m_known;
};

} // namespace brenmoor::core
