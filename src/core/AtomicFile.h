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

    // What a change makes of the file it sees: the new bytes, or no value to keep the file
    // as it is. A failure is passed on as it is.
    using Change = std::function<Result<std::optional<QByteArray>>(const Snapshot&)>;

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

    // Reads the whole file without taking the lock (the file is never half written). Bytes the
    // same as the last read or write gave are handed out again, not copied.
    Result<Snapshot> read() const;

    // Whether this process may replace the file: the file itself when it exists, else the
    // nearest folder on its path that exists.
    Result<> canWrite() const;

    // Lets change decide on the file as read without the lock: an unchanged file costs one
    // read. Only when it asks for a write is the lock taken and the file read again; change is
    // asked again only when the file differs from that first look (else its first answer
    // stands), and the answer is written atomically. Folders on the path are created for the
    // write. The value tells whether the file was written. Once locked, it removes the
    // temporary files that writers of this file killed while writing left beside it.
    Result<bool> update(const Change& change) const;

    // How long update() waits while another process holds the lock and nothing in the folder
    // changes; each file that a holder replaces there starts the wait again, so that a writer
    // behind a queue of others waits its turn.
    static constexpr int lockTimeoutMs = 10000;

private:
    QString m_path;
    std::shared_ptr<Ops> m_ops;
    mutable Snapshot m_seen; // the file as last read or written here
};

} // namespace brenmoor::core
