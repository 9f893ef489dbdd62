// AtomicFile: a failed replacement leaves the old file whole, a link stays a link, the
// file keeps its permissions, a writer waits for the lock's holder and takes it the moment
// the holder dies, and what killed writers left behind goes at the next update.

#include "core/AtomicFile.h"

#include "FailingFileOps.h"
#include "LockHolder.h"
#include "ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using brenmoor::core::AtomicFile;
using brenmoor::core::Result;
using brenmoor::test::FailingFileOps;
using Call = FailingFileOps::Call;
using Record = FailingFileOps::Record;

// Every umask call the program makes is counted here before it goes on to the system's.
namespace {
std::atomic<int> umaskCalls = 0;
}
extern "C" mode_t umask(mode_t mask) noexcept {
    ++umaskCalls;
    using Umask = mode_t (*)(mode_t);
    static const auto system = reinterpret_cast<Umask>(::dlsym(RTLD_NEXT, "umask"));
    return system(mask);
}

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

using Answer = Result<std::optional<QByteArray>>;

// A change that writes bytes whatever the file holds.
AtomicFile::Change writeNew(const QByteArray& bytes = "new\n") {
    return [bytes](const AtomicFile::Snapshot&) -> Answer { return std::optional(bytes); };
}

// A change that keeps the file.
Answer keep(const AtomicFile::Snapshot&) {
    return std::nullopt;
}

class AtomicFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("store.txt"));
};

TEST_F(AtomicFileTest, AFailedReplacementLeavesTheOldFileWholeAndNoLeftovers) {
    const struct {
        Call call;
        int err;
        const char* reason;
    } faults[] = {
        // Part of the new bytes land before the disk is full.
        {.call = Call::Write, .err = ENOSPC, .reason = "cannot write: No space left on device"},
        {.call = Call::Sync, .err = EIO, .reason = "cannot flush to disk: Input/output error"},
        {.call = Call::Rename, .err = EACCES, .reason = "cannot replace the file: Permission denied"},
    };
    ScratchHome::writeFile(file, "old\n");
    for (const auto& f : faults) {
        SCOPED_TRACE(f.reason);
        const Result<bool> result =
            AtomicFile(file, FailingFileOps::failing(f.call, f.err)).update(writeNew("a new text"));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), file + QStringLiteral(": ") + QString::fromLatin1(f.reason));
        EXPECT_EQ(ScratchHome::readFile(file), QByteArray("old\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store.txt")});
    }
    EXPECT_TRUE(AtomicFile(file).update(writeNew("a new text")).value());
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("a new text"));
}

// What a power cut finds is decided by the order of the calls: the new bytes reach the disk
// before the rename can show them, and the rename itself reaches it through the folder.
TEST_F(AtomicFileTest, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
    ScratchHome::writeFile(file, "old\n");
    const auto ops = std::make_shared<FailingFileOps>();
    ASSERT_TRUE(AtomicFile(file, ops).update(writeNew("a new text\n")).value());

    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_FALSE(ops->calls.empty());
    const QString temporary = ops->calls.front().path;
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1/\\.store\\.txt\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(folder)))
                    .match(temporary)
                    .hasMatch())
        << temporary.toStdString();
    const std::vector<Record> expected{{.call = Call::Write, .path = temporary, .to = {}},
                                       {.call = Call::Sync, .path = temporary, .to = {}},
                                       {.call = Call::Rename, .path = temporary, .to = file},
                                       {.call = Call::Sync, .path = folder, .to = {}}};
    EXPECT_EQ(ops->calls, expected);
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("a new text\n"));
}

// Each save writes through a temporary of its own under a fresh name of the pattern that
// removeLeftovers knows: a fixed name would be blocked for good by anything left under it.
TEST_F(AtomicFileTest, EachSaveWritesThroughAFreshTemporaryOfThePattern) {
    const auto ops = std::make_shared<FailingFileOps>();
    const QRegularExpression pattern(QStringLiteral("^%1/\\.store\\.txt\\.[A-Za-z0-9]{6}$")
                                         .arg(QRegularExpression::escape(QFileInfo(dir.path()).canonicalFilePath())));
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(AtomicFile(file, ops).update(writeNew(QByteArray::number(i))).value());
        ASSERT_EQ(ops->calls.front().call, Call::Write);
        const QString temporary = ops->calls.front().path;
        ASSERT_TRUE(pattern.match(temporary).hasMatch()) << temporary.toStdString();
        names.insert(temporary);
        ops->calls.clear();
    }
    EXPECT_EQ(names.size(), 200);
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("199"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store.txt")});
}

TEST_F(AtomicFileTest, CanWriteAsksTheFileAndTheFolderThatWouldHoldIt) {
    const QString deep = dir.filePath(QStringLiteral("a/b/store.txt"));
    QStringList asked;
    const auto ops = std::make_shared<FailingFileOps>([&](Call call, const QString& path) {
        if (call == Call::Access) {
            asked << path;
        }
        return call == Call::Access && path == dir.path() ? EROFS : 0;
    });
    const Result<> writable = AtomicFile(deep, ops).canWrite();
    ASSERT_FALSE(writable.ok());
    EXPECT_EQ(writable.error().message(), dir.path() + QStringLiteral(": may not be written: Read-only file system"));
    EXPECT_EQ(asked, QStringList{dir.path()}); // the nearest folder that exists
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
}

// The file's own write bit is the user's "leave this alone", even in a folder they may write.
TEST_F(AtomicFileTest, CanWriteRefusesWhenTheFileOrItsFolderIsRefused) {
    ScratchHome::writeFile(file, "old\n");
    const struct {
        const char* label;
        QString refused; // the one path the system refuses, or none
    } cases[] = {
        {.label = "the folder refused", .refused = dir.path()},
        {.label = "the file refused", .refused = file},
        {.label = "neither refused", .refused = QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList asked;
        const auto ops = std::make_shared<FailingFileOps>([&](Call call, const QString& path) {
            if (call == Call::Access) {
                asked << path;
            }
            return call == Call::Access && path == c.refused ? EACCES : 0;
        });
        const Result<> writable = AtomicFile(file, ops).canWrite();
        EXPECT_EQ(writable.ok() ? QString() : writable.error().message(),
                  c.refused.isEmpty() ? QString()
                                      : c.refused + QStringLiteral(": may not be written: Permission denied"));
        // The folder is asked first: a refused folder is the reason even when the file is too.
        EXPECT_EQ(asked, c.refused == dir.path() ? QStringList{dir.path()} : (QStringList{dir.path(), file}));
    }
}

// The umask is the process's: the kernel applies it to what a write creates, and it is never
// set to be read, since another thread may be creating a file at that moment. A file that
// exists keeps its permissions whatever the umask.
TEST_F(AtomicFileTest, NewFilesAndFoldersTakeTheUmaskWhichIsNeverChanged) {
    const struct {
        mode_t mask;
        mode_t file;
        mode_t folder;
    } cases[] = {
        {.mask = 0, .file = 0666, .folder = 0777},
        {.mask = 022, .file = 0644, .folder = 0755},
        {.mask = 077, .file = 0600, .folder = 0700},
    };
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString top = dir.filePath(QString::number(c.mask, 8));
        const QString made = top + QStringLiteral("/sub/store.txt");
        const QString kept = dir.filePath(QStringLiteral("kept.txt"));
        ScratchHome::writeFile(kept, "old\n");
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0604), 0);
        ::umask(c.mask);
        umaskCalls = 0;
        EXPECT_TRUE(AtomicFile(made).update(writeNew()).value());
        EXPECT_TRUE(AtomicFile(made).update(writeNew("again\n")).value());
        EXPECT_TRUE(AtomicFile(kept).update(writeNew()).value());
        EXPECT_EQ(umaskCalls, 0);
        EXPECT_EQ(modeOf(top), c.folder);
        EXPECT_EQ(modeOf(top + QStringLiteral("/sub")), c.folder);
        EXPECT_EQ(modeOf(made), c.file);
        EXPECT_EQ(modeOf(kept), mode_t(0604));
        EXPECT_EQ(ScratchHome::readFile(kept), QByteArray("new\n"));
    }
    ::umask(saved);
}

TEST_F(AtomicFileTest, KeepAndFailWriteNothing) {
    ScratchHome::writeFile(file, "old\n");
    const auto kept = AtomicFile(file).update([](const AtomicFile::Snapshot& s) -> Answer {
        EXPECT_TRUE(s.exists);
        EXPECT_EQ(s.bytes, QByteArray("old\n"));
        return std::nullopt;
    });
    ASSERT_TRUE(kept.ok());
    EXPECT_FALSE(kept.value());
    // A failure comes back as the change gave it, its texts and code whole.
    const auto failed = AtomicFile(file).update([](const AtomicFile::Snapshot&) -> Answer {
        return brenmoor::core::fail(QStringLiteral("no"), 7).under(QStringLiteral("why"), 9);
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().texts(), (QStringList{QStringLiteral("why"), QStringLiteral("no")}));
    EXPECT_EQ(failed.error().code(), 9u);
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("old\n"));

    // Asked again under the lock, on a file another writer replaced meanwhile, the change
    // may still keep the file or refuse.
    for (const bool refuse : {false, true}) {
        int asked = 0;
        ScratchHome::writeFile(file, "old\n");
        const auto second = AtomicFile(file).update([&](const AtomicFile::Snapshot&) -> Answer {
            if (++asked == 1) {
                ScratchHome::writeFile(file, "theirs\n");
                return std::optional(QByteArray("written\n"));
            }
            if (refuse) {
                return brenmoor::core::fail(QStringLiteral("changed my mind"));
            }
            return std::nullopt;
        });
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(second.ok(), !refuse);
        EXPECT_EQ(second.ok() && second.value(), false);
        EXPECT_EQ(ScratchHome::readFile(file), QByteArray("theirs\n"));
    }
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndTheFileKeepsItsPermissions) {
    const QString target = dir.filePath(QStringLiteral("real/store.txt"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    ScratchHome::writeFile(target, "old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(target, file));

    const Result<bool> result = AtomicFile(file).update(writeNew());
    ASSERT_TRUE(result.ok()) << result.error().message().toStdString();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    EXPECT_EQ(ScratchHome::readFile(target), QByteArray("new\n"));
    EXPECT_EQ(modeOf(target), mode_t(0600));
}

TEST_F(AtomicFileTest, TheFirstWriteCreatesTheFolders) {
    const QString deep = dir.filePath(QStringLiteral("x/y/store.txt"));
    const Result<AtomicFile::Snapshot> snap = AtomicFile(deep).read();
    ASSERT_TRUE(snap.ok()); // a missing file is no error
    EXPECT_FALSE(snap.value().exists);
    EXPECT_TRUE(AtomicFile(deep).update(writeNew()).value());
    EXPECT_EQ(ScratchHome::readFile(deep), QByteArray("new\n"));

    // A file where a folder should be, above the file's folder or as the folder itself: the
    // reason given is that step's own.
    ScratchHome::writeFile(dir.filePath(QStringLiteral("plain")), "x");
    const struct {
        QString folder;
        const char* reason;
    } blocked[] = {{.folder = dir.filePath(QStringLiteral("plain/sub")), .reason = "Not a directory"},
                   {.folder = dir.filePath(QStringLiteral("plain")), .reason = "File exists"}};
    for (const auto& b : blocked) {
        const Result<bool> written = AtomicFile(b.folder + QStringLiteral("/store.txt")).update(writeNew());
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().message(),
                  b.folder + QStringLiteral(": cannot create the folder: ") + QLatin1String(b.reason));
    }
}

// Dotfile managers make a folder such as ~/.config/brenmoor a symbolic link: a link to a
// folder is that folder, at the file's own folder or higher up; a link to a file or to
// nothing is refused with the reason of that step.
TEST_F(AtomicFileTest, FoldersOnThePathMayBeSymbolicLinksToFolders) {
    QDir(dir.path()).mkpath(QStringLiteral("real/kept"));
    ScratchHome::writeFile(dir.filePath(QStringLiteral("plain")), "x");
    const auto link = [&](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(dir.filePath(QLatin1String(name))).constData()), 0);
    };
    link("real/kept", "last");
    link("real", "middle");
    link("plain", "tofile");
    link("nowhere", "dangling");

    const struct {
        const char* file;    // under the folder
        const char* written; // where the bytes land, or nullptr
        const char* folder;  // the folder named in the failure
        const char* reason;
    } cases[] = {
        {.file = "last/store.txt", .written = "real/kept/store.txt", .folder = nullptr, .reason = nullptr},
        {.file = "middle/kept/store.txt", .written = "real/kept/store.txt", .folder = nullptr, .reason = nullptr},
        {.file = "middle/new/store.txt", .written = "real/new/store.txt", .folder = nullptr, .reason = nullptr},
        {.file = "tofile/store.txt", .written = nullptr, .folder = "tofile", .reason = "File exists"},
        {.file = "tofile/sub/store.txt", .written = nullptr, .folder = "tofile/sub", .reason = "Not a directory"},
        {.file = "dangling/store.txt", .written = nullptr, .folder = "dangling", .reason = "No such file or directory"},
        {.file = "dangling/sub/store.txt",
         .written = nullptr,
         .folder = "dangling/sub",
         .reason = "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        const Result<bool> written = AtomicFile(path).update(writeNew(c.file));
        if (c.written != nullptr) {
            ASSERT_TRUE(written.ok()) << written.error().message().toStdString();
            EXPECT_EQ(ScratchHome::readFile(dir.filePath(QLatin1String(c.written))), QByteArray(c.file));
        } else {
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().message(), dir.filePath(QLatin1String(c.folder)) +
                                                     QStringLiteral(": cannot create the folder: ") +
                                                     QLatin1String(c.reason));
        }
    }
    // The links are still links, and nothing was made where the dangling one points.
    for (const char* name : {"last", "middle", "tofile", "dangling"}) {
        EXPECT_TRUE(QFileInfo(dir.filePath(QLatin1String(name))).isSymLink()) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    EXPECT_EQ(ScratchHome::readFile(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
}

TEST_F(AtomicFileTest, TheNextUpdateRemovesTheTemporaryFilesOfKilledWritersOnly) {
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        {.name = ".store.txt.Ab12Cd", .removed = true},      {.name = ".store.txt.ZZZZZZ", .removed = true},
        {.name = ".store.txt.Ab12C", .removed = false},   // not the pattern: too short
        {.name = ".store.txt.Ab12Cde", .removed = false}, // too long
        {.name = ".store.txt.Ab-2Cd", .removed = false},  // not what a writer names
        {.name = "store.txt.Ab12Cd", .removed = false},      {.name = ".store.txt", .removed = false},
        {.name = ".store.tx.Ab12Cd", .removed = false}, // another file's
        {.name = ".other.txt.Ab12Cd", .removed = false},     {.name = "store.txt.lock.Ab12Cd", .removed = false},
        {.name = "sub/.store.txt.Ab12Cd", .removed = false}, // another folder
    };
    ScratchHome::writeFile(file, "old\n");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    for (const auto& f : files) {
        ScratchHome::writeFile(dir.filePath(QString::fromLatin1(f.name)), "left\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".store.txt.Dir123"))); // no file: kept

    // A change that keeps the file takes no lock and cleans nothing; the next write does.
    ASSERT_TRUE(AtomicFile(file).update(keep).ok());
    for (const auto& f : files) {
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(f.name)))) << f.name;
    }
    ASSERT_TRUE(AtomicFile(file).update(writeNew()).ok());
    for (const auto& f : files) {
        EXPECT_NE(QFileInfo::exists(dir.filePath(QString::fromLatin1(f.name))), f.removed) << f.name;
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".store.txt.Dir123"))).isDir());
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("new\n"));
}

// The lock's holder is waited for while it lives, and the kernel frees the lock the moment it
// dies, however it dies: nothing is left behind to take over or wait out.
TEST_F(AtomicFileTest, AWriterWaitsForALiveHolderAndGoesOnTheMomentItIsKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        if (brenmoor::test::lockFolderOf(file) >= 0) {
            (void)!::write(ready[1], "L", 1);
            ::pause();
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    std::atomic<bool> done = false;
    Result<bool> written = false;
    std::thread writer([&] {
        written = AtomicFile(file).update(writeNew());
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    writer.join();
    // Had the lock outlived its holder, the writer would have given up (nothing in the
    // folder changes meanwhile).
    ASSERT_TRUE(written.ok()) << written.error().message().toStdString();
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("new\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("store.txt")});
}

// A holder that keeps replacing files in the folder is a queue of writers moving on: the wait
// starts again at each file replaced, and ends once the folder stays still for the whole time.
TEST_F(AtomicFileTest, TheLockWaitStartsAgainAtEachFileReplacedInTheFolder) {
    QTemporaryDir busyDir;
    QTemporaryDir stillDir;
    const QString busy = busyDir.filePath(QStringLiteral("store.txt"));
    const QString still = stillDir.filePath(QStringLiteral("store.txt"));
    // Replaces a file of another program's in the folder, as a writer there does.
    const auto replaceOther = [](const QTemporaryDir& folder) {
        ScratchHome::writeFile(folder.filePath(QStringLiteral("next")), "x");
        ASSERT_EQ(::rename(QFile::encodeName(folder.filePath(QStringLiteral("next"))).constData(),
                           QFile::encodeName(folder.filePath(QStringLiteral("other"))).constData()),
                  0);
    };

    brenmoor::test::LockHolder busyHolder(busy);
    brenmoor::test::LockHolder stillHolder(still);
    ASSERT_TRUE(busyHolder.holds());
    ASSERT_TRUE(stillHolder.holds());
    auto busyWriter = std::async(std::launch::async, [&] { return AtomicFile(busy).update(writeNew()); });
    auto stillWriter = std::async(std::launch::async, [&] { return AtomicFile(still).update(writeNew()); });

    // One file a second in the busy folder, for longer than a wait lasts; one file in the other.
    constexpr int seconds = AtomicFile::lockTimeoutMs / 1000 + 2;
    for (int i = 1; i <= seconds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        replaceOther(busyDir);
        if (i == 1) {
            replaceOther(stillDir);
        }
    }
    busyHolder.release();
    const Result<bool> busyWritten = busyWriter.get();
    ASSERT_TRUE(busyWritten.ok()) << busyWritten.error().message().toStdString();
    EXPECT_EQ(ScratchHome::readFile(busy), QByteArray("new\n"));

    // The still folder's writer gives up while its holder lives on (had it not, the holder's
    // end lets it through and the check below fails).
    const bool gaveUp = stillWriter.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    stillHolder.release();
    const Result<bool> stillWritten = stillWriter.get();
    EXPECT_TRUE(gaveUp);
    ASSERT_FALSE(stillWritten.ok());
    EXPECT_EQ(stillWritten.error().message(),
              still + QStringLiteral(": another program kept the file locked for too long"));
    EXPECT_FALSE(QFileInfo::exists(still));
}

// A change is asked without the lock first: a file it keeps costs no lock, so another
// holder does not delay it. Under the lock it is asked again only when another writer
// replaced, created or removed the file between the look and the lock.
TEST_F(AtomicFileTest, LooksWithoutTheLockAndDecidesAgainUnderIt) {
    ScratchHome::writeFile(file, "old\n");
    {
        brenmoor::test::LockHolder other(file);
        ASSERT_TRUE(other.holds());
        const Result<bool> kept = AtomicFile(file).update(keep);
        ASSERT_TRUE(kept.ok()) << kept.error().message().toStdString();
        EXPECT_FALSE(kept.value());
    }

    const std::optional<QByteArray> missing;
    struct Case {
        const char* name;
        std::optional<QByteArray> before, between; // the file's bytes, or no file
        QList<QByteArray> seen;
    };
    const Case cases[] = {
        {"untouched", QByteArray("old\n"), QByteArray("old\n"), {"old\n"}},
        {"replaced", QByteArray("old\n"), QByteArray("theirs\n"), {"old\n", "theirs\n"}},
        {"created empty", missing, QByteArray(), {"", ""}},
        {"removed when empty", QByteArray(), missing, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (c.before) {
            ScratchHome::writeFile(file, *c.before);
        }
        QList<QByteArray> seen;
        const Result<bool> written = AtomicFile(file).update([&](const AtomicFile::Snapshot& now) -> Answer {
            seen << now.bytes;
            if (seen.size() == 1) { // another writer, before the lock
                QFile::remove(file);
                if (c.between) {
                    ScratchHome::writeFile(file, *c.between);
                }
            } else {
                EXPECT_TRUE(brenmoor::test::folderLocked(file));
            }
            return std::optional(now.bytes + "mine\n");
        });
        ASSERT_TRUE(written.ok()) << written.error().message().toStdString();
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(ScratchHome::readFile(file), c.seen.last() + "mine\n");
    }
}

// A read hands out again the bytes it last read or wrote when the file still holds them, and
// the file's own bytes after any change: at either end, at both sides of a 64 KiB piece, one
// byte more or less, emptied or removed.
TEST_F(AtomicFileTest, ReadGivesTheBytesOnDiskWhateverItLastSaw) {
    const QByteArray base(3 * 65536 + 5, 'a');
    const auto changedAt = [&](qsizetype at) { return QByteArray(base).replace(at, 1, "b"); };
    const std::optional<QByteArray> missing;
    struct Case {
        const char* name;
        std::optional<QByteArray> after; // the file's bytes, or no file
    };
    const Case cases[] = {
        {"the first byte", changedAt(0)},
        {"the last byte of a piece", changedAt(65535)},
        {"the first byte of the next", changedAt(65536)},
        {"the last byte", changedAt(base.size() - 1)},
        {"one byte more", base + "a"},
        {"one byte less", base.chopped(1)},
        {"emptied", QByteArray()},
        {"removed", missing},
    };
    for (const bool wroteIt : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wroteIt ? ", after its own write" : ", after a read"));
            ScratchHome::writeFile(file, wroteIt ? "other\n" : base);
            const AtomicFile atomic(file);
            const Result<AtomicFile::Snapshot> first = atomic.read();
            ASSERT_TRUE(first.ok());
            if (wroteIt) {
                ASSERT_TRUE(atomic.update(writeNew(base)).ok());
            }
            const Result<AtomicFile::Snapshot> again = atomic.read();
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(again.value().bytes, base);
            EXPECT_TRUE(again.value().bytes.isSharedWith(wroteIt ? base : first.value().bytes)); // not copied again

            QFile::remove(file);
            if (c.after) {
                ScratchHome::writeFile(file, *c.after);
            }
            const Result<AtomicFile::Snapshot> now = atomic.read();
            ASSERT_TRUE(now.ok());
            EXPECT_EQ(now.value().exists, c.after.has_value());
            EXPECT_EQ(now.value().bytes, c.after.value_or(QByteArray()));
        }
    }
}

} // namespace
