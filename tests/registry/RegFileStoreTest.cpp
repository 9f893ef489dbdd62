// The store behind TRegistry: its file is the truth, shared with other processes, never
// damaged, and never rewritten for nothing.

#include "registry/RegFileStore.h"
#include "registry/TRegistry.h"

#include "FailingFileOps.h"
#include "FileIdentity.h"
#include "LockHolder.h"
#include "ScratchHome.h"
#include "StoredValue.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace brenmoor::registry;

using brenmoor::core::Result;
using brenmoor::test::FailingFileOps;
using brenmoor::test::storedKeys;
using brenmoor::test::storedValue;
using Call = FailingFileOps::Call;

namespace {

// Decodes a C string as UTF-8. It stops at the first NUL, so a test that needs a NUL inside a text
// has to append it as QChar(0).
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// googletest builds a fresh fixture object for each test, so no test sees another's members.
class RegFileStoreTest : public ::testing::Test {
protected:
    ScratchHome home;
    // The initialiser calls home, so home must stay declared above this member: members are
    // initialised in declaration order.
    QString file = home.path(u8("reg/registry.reg"));
};

TEST_F(RegFileStoreTest, FolderAndFileAppearWithTheFirstWriteOnly) {
    RegFileStore store(file);
    // A file that does not exist yet is an empty store, not a failure: the result holds a value,
    // and that value is false. Compare the unparsable file further down, where the same call
    // returns an error.
    EXPECT_FALSE(store.keyExists(HKEY_CLASSES_ROOT, u8(".gdb")).value());
    EXPECT_EQ(storedValue(store, HKEY_CLASSES_ROOT, u8(".gdb")), u8("<missing>"));
    EXPECT_TRUE(store.createKey(HKEY_CLASSES_ROOT, u8("Type"))); // the folders are created when writing
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Type]\n\n"));
}

TEST_F(RegFileStoreTest, AChangeAlreadyInPlaceTakesNoLockAndWritesNothing) {
    {
        // The block ends the first store before the file's identity is taken, so that what follows
        // is measured against a store that is finished with the file.
        RegFileStore first(file);
        ASSERT_TRUE(first.createKey(HKEY_CLASSES_ROOT, u8("Type\\DefaultIcon")));
        ASSERT_TRUE(first.writeString(HKEY_CLASSES_ROOT, u8("Type\\DefaultIcon"), QString(), u8("/bin/x,0")));
    }
    // Equal bytes alone would not reveal a rewrite with the same content, so the identity is
    // compared as well.
    const FileIdentity before = FileIdentity::of(file);
    const QByteArray bytes = ScratchHome::readFile(file);

    // Another holder of the lock would make any attempt to lock wait and then fail.
    const brenmoor::test::LockHolder other(file);
    // If the lock were not really held here, the writes below could succeed by taking it and the
    // test would prove nothing.
    ASSERT_TRUE(other.holds());

    RegFileStore second(file); // a second start: fresh copy of the file
    // The path was stored as Type\DefaultIcon. A different letter case names the same key, so it
    // must not count as a change, and the stored spelling stays as it was.
    EXPECT_TRUE(second.createKey(HKEY_CLASSES_ROOT, u8("TYPE\\defaulticon")));
    EXPECT_TRUE(second.writeString(HKEY_CLASSES_ROOT, u8("type\\DefaultIcon"), QString(), u8("/bin/x,0")));
    EXPECT_EQ(FileIdentity::of(file), before);
    EXPECT_EQ(ScratchHome::readFile(file), bytes);
}

TEST_F(RegFileStoreTest, UnparsableFileIsLeftAsFoundAndEveryWriteFails) {
    const QByteArray broken = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"unterminated\n";
    ScratchHome::writeFile(file, broken);
    const FileIdentity before = FileIdentity::of(file);

    const QString why = file + u8(": line 4: a string without its closing quote");
    RegFileStore store(file);
    // Every read fails with the reason; none answers as if the store were empty.
    const Result<bool> exists = store.keyExists(HKEY_CLASSES_ROOT, u8(".gdb"));
    ASSERT_FALSE(exists.ok());
    EXPECT_EQ(exists.error().message(), why);
    // Both writes run while this list is built, before the loop body looks at either result.
    for (const Result<>& written : {store.createKey(HKEY_CLASSES_ROOT, u8("Other")),
                                    store.writeString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("x"))}) {
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message(), why);
    }
    RegFileStore another(file);
    TRegistry reg(another);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    // Opening must give the parser's reason whether or not the key may be created. Treating the
    // file as empty would report a missing key in one case and try to write over the damaged file
    // in the other.
    for (const bool canCreate : {true, false}) {
        EXPECT_FALSE(reg.OpenKey(u8(".gdb"), canCreate));
        EXPECT_EQ(reg.lastFailure(), why) << canCreate; // not "does not exist"
    }

    EXPECT_EQ(ScratchHome::readFile(file), broken);
    EXPECT_EQ(FileIdentity::of(file), before);
    // Hidden files are listed too, so a temporary file left by a refused write would show up here.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u8("registry.reg")});

    // Mended by hand: the store takes it up without being made anew.
    ScratchHome::writeFile(file, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"ok\"\n");
    // This is the same store object whose writes failed above. The check after it shows that the
    // write was added to the mended content and did not replace it.
    EXPECT_TRUE(store.writeString(HKEY_CLASSES_ROOT, u8("Other"), QString(), u8("y")));
    EXPECT_EQ(storedValue(store, HKEY_CLASSES_ROOT, u8(".gdb")), u8("ok"));
}

TEST_F(RegFileStoreTest, FailuresNameTheFileAndTheReasonAndLeaveTheFileWhole) {
    const struct {
        Call call;
        int error;
        const char* reason;
    } faults[] = {
        {.call = Call::Access, .error = EACCES, .reason = "may not be written: Permission denied"},
        {.call = Call::Write, .error = ENOSPC, .reason = "cannot write: No space left on device"},
        {.call = Call::Sync, .error = EIO, .reason = "cannot flush to disk: Input/output error"},
        {.call = Call::Rename, .error = EACCES, .reason = "cannot replace the file: Permission denied"},
    };
    // The seed store has no fault injection, so it can set up the file and restore it whatever
    // fault is being tried.
    RegFileStore seed(file);
    ASSERT_TRUE(seed.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("old")));
    const QByteArray before = ScratchHome::readFile(file);

    for (const auto& f : faults) {
        SCOPED_TRACE(f.reason);
        // The callback captures this flag by reference, so it is declared before the store and
        // outlives it. While it is false the callback returns 0 and the operation goes ahead; when
        // true, the chosen call gets the row's errno.
        bool failing = false;
        RegFileStore store(file, std::make_shared<FailingFileOps>([&](Call call, const QString&) {
                               return failing && call == f.call ? f.error : 0;
                           }));
        ASSERT_EQ(storedValue(store, HKEY_CLASSES_ROOT, u8("Keep")), u8("old")); // warm copy
        failing = true;
        // The access fault is provoked through canWrite, the others through a real write. The
        // message differs accordingly: the first names the folder, the rest name the file.
        const Result<> outcome = f.call == Call::Access
                                     ? store.canWrite()
                                     : store.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("new"));
        ASSERT_FALSE(outcome);
        const QString why = outcome.error().message();
        EXPECT_TRUE(
            why.startsWith(QDir::toNativeSeparators(f.call == Call::Access ? QFileInfo(file).absolutePath() : file)))
            << why.toStdString();
        EXPECT_TRUE(why.endsWith(u8(f.reason))) << why.toStdString();
        EXPECT_EQ(ScratchHome::readFile(file), before);
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // The copy in memory did not keep the change that never reached the file: made again,
        // it is written.
        failing = false;
        EXPECT_EQ(storedValue(store, HKEY_CLASSES_ROOT, u8("Keep")), u8("old"));
        ASSERT_TRUE(store.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("new")));
        EXPECT_EQ(storedValue(store, HKEY_CLASSES_ROOT, u8("Keep")), u8("new"));
        // Puts "old" back for the next row, whose first check expects it. The seed last wrote
        // "old" itself, so it must notice that the file now says "new", or it would take the
        // change as already made.
        ASSERT_TRUE(seed.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("old")));
    }
}

TEST_F(RegFileStoreTest, ChangesOfOtherWritersAreSeenAndKept) {
    RegFileStore a(file);
    RegFileStore b(file);
    ASSERT_TRUE(a.writeString(HKEY_CURRENT_USER, u8("One"), QString(), u8("1")));
    EXPECT_EQ(storedValue(b, HKEY_CURRENT_USER, u8("one")), u8("1"));
    ASSERT_TRUE(b.writeString(HKEY_CURRENT_USER, u8("Two"), QString(), u8("2")));
    EXPECT_EQ(storedValue(a, HKEY_CURRENT_USER, u8("Two")), u8("2")); // not a's own last write
    ASSERT_TRUE(b.writeString(HKEY_CURRENT_USER, u8("Two"), QString(), u8("2!")));
    // Two became "2!" after a last read it as "2". Saving from that old copy would bring "2" back,
    // which the last check of this test would catch.
    ASSERT_TRUE(a.writeString(HKEY_CURRENT_USER, u8("Three"), QString(), u8("3"))); // a's copy is stale here
    RegFileStore c(file);
    EXPECT_EQ(storedKeys(c, HKEY_CURRENT_USER, QString()), (QStringList{u8("One"), u8("Three"), u8("Two")}));
    EXPECT_EQ(storedValue(a, HKEY_CURRENT_USER, u8("Two")), u8("2!"));
}

// The parsed copy serves only while the file holds the very bytes it was parsed from. Other
// writers can put back bytes the store read before, or change the bytes and keep the size,
// the modification time and even the inode: each is read afresh.
TEST_F(RegFileStoreTest, TheCopyServesOnlyWhileTheFileHoldsTheBytesItCameFrom) {
    // The key names have the same length, so each of the three contents is 42 bytes and the size
    // gives no hint of a change.
    const auto holding = [](const char* key) {
        return "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\" + QByteArray(key) + "]\n@=\"v\"\n\n";
    };
    const QByteArray a = holding("KeyA");
    const QByteArray b = holding("KeyB");
    const QByteArray c = holding("KeyC");
    ScratchHome::writeFile(file, a);
    struct stat first {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &first), 0);

    // Another writer's bytes, in place (the inode stays) or renamed over the file, with the
    // first modification time put back.
    const auto putBack = [&](const QByteArray& bytes, bool inPlace) {
        const QString written = inPlace ? file : file + u8(".new");
        ScratchHome::writeFile(written, bytes);
        // utimensat takes the access time first, then the modification time.
        const struct timespec times[] = {first.st_atim, first.st_mtim};
        // The times are set before the rename, which keeps them, so the new file never stands
        // under the store's name with a different modification time.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(written).constData(), times, 0), 0);
        if (!inPlace) {
            ASSERT_EQ(::rename(QFile::encodeName(written).constData(), QFile::encodeName(file).constData()), 0);
        }
    };
    const struct {
        const char* label;
        QByteArray bytes;
        bool inPlace;
        const char* key; // the one key the store must see
    } steps[] = {
        {.label = "renamed over it", .bytes = b, .inPlace = false, .key = "KeyB"},
        {.label = "the first bytes back, renamed", .bytes = a, .inPlace = false, .key = "KeyA"},
        {.label = "other bytes in place", .bytes = c, .inPlace = true, .key = "KeyC"},
        {.label = "the first bytes back in place", .bytes = a, .inPlace = true, .key = "KeyA"},
        {.label = "the second bytes back in place", .bytes = b, .inPlace = true, .key = "KeyB"},
    };
    RegFileStore store(file);
    // Makes the store parse the first bytes, so that there is a copy to go stale before the first
    // step.
    ASSERT_TRUE(store.keyExists(HKEY_CLASSES_ROOT, u8("KeyA")).value());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        putBack(step.bytes, step.inPlace);
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &now), 0);
        // Confirms the premise of the step: by size and modification time the file looks like the
        // first one.
        ASSERT_EQ(now.st_size, first.st_size);
        ASSERT_EQ(now.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
        for (const char* key : {"KeyA", "KeyB", "KeyC"}) {
            // Exactly one key may be found. After the first step that is KeyB, and KeyA, known
            // from the earlier parse, must be gone.
            EXPECT_EQ(store.keyExists(HKEY_CLASSES_ROOT, u8(key)).value(), qstrcmp(key, step.key) == 0) << key;
        }
    }
    // A change is made on the file as it stands, not on the copy of the same size and times.
    putBack(a, true);
    // The store last parsed the bytes with KeyB, and no read comes between the swap and this
    // write. Built on that copy, the file would hold KeyB as well, which the comparison of the
    // whole file rules out.
    ASSERT_TRUE(store.writeString(HKEY_CLASSES_ROOT, u8("KeyA"), QString(), u8("w")));
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\KeyA]\n@=\"w\"\n\n"));
}

TEST_F(RegFileStoreTest, RefusesWhatTheFileCannotHold) {
    RegFileStore store(file);
    // The calls run while the table is initialised, so all four have been refused before the loop
    // starts and the final check covers them together.
    const struct {
        Result<> outcome;
        const char* reason;
    } refusals[] = {
        {.outcome = store.writeString(HKEY_CLASSES_ROOT, u8("K"), QString(), u8("a") + QChar(0) + u8("b")),
         .reason = "a NUL character cannot be stored in a string value"},
        {.outcome = store.writeString(HKEY_CLASSES_ROOT, u8("K"), u8("a") + QChar(0), u8("b")),
         .reason = "a NUL character cannot be stored in a string value"},
        {.outcome = store.createKey(HKEY_CLASSES_ROOT, u8("a\\\\b")),
         .reason = "the key path \"a\\\\b\" holds an empty key name"},
        {.outcome = store.createKey(0x1234, u8("a")), .reason = "unknown root key"},
    };
    for (const auto& r : refusals) {
        ASSERT_FALSE(r.outcome) << r.reason;
        EXPECT_EQ(r.outcome.error().message(), file + u8(": ") + u8(r.reason));
    }
    // A refusal comes before anything is written: the file, which did not exist at the start,
    // still does not.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(RegFileStoreTest, TwoProcessesWritingAtOnceKeepEachOthersKeys) {
    constexpr int perWriter = 150;
    QProcess writers[2];
    // Both writers are started before either is waited for, so that their writes can overlap.
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        // timeout ends a stuck writer after 60 seconds, well before the 90 second wait below gives
        // up, and the exit code is then not 0.
        writers[i].start(u8("timeout"), {u8("60"), u8(REGISTRY_WRITER), file, i == 0 ? u8("left") : u8("right"),
                                         QString::number(perWriter)});
    }
    for (QProcess& w : writers) {
        ASSERT_TRUE(w.waitForFinished(90000));
        EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w.exitCode(), 0);
    }
    RegFileStore store(file);
    // Two writers with 150 keys each must leave 300. A writer saving over the other's change would
    // leave fewer.
    EXPECT_EQ(storedKeys(store, HKEY_CURRENT_USER, u8("Race")).size(), 2 * perWriter);
    for (const char* side : {"left", "right"}) {
        for (int i = 0; i < perWriter; ++i) {
            // For the left writer and i = 7 the key is Race\left7 and its value "7", so a mixed-up
            // value is noticed as well as a lost key.
            const QString key = u8("Race\\%1%2").arg(u8(side)).arg(i);
            EXPECT_EQ(storedValue(store, HKEY_CURRENT_USER, key), QString::number(i)) << key.toStdString();
        }
    }
}

} // namespace
