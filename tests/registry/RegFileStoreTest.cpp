// The store behind TRegistry: its file is the truth, shared with other processes, never
// damaged, and never rewritten for nothing.

#include "registry/RegFileStore.h"
#include "core/FileFaults.h"
#include "registry/TRegistry.h"

#include "ScratchHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using brenmoor::core::FileFaults;
using brenmoor::core::FileOp;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

struct FileId {
    ino_t inode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileId&) const = default;
};

FileId idOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

class RegFileStoreTest : public ::testing::Test {
protected:
    void TearDown() override { FileFaults::clear(); }

    ScratchHome home;
    QString file = home.path(u8("reg/registry.reg"));
};

TEST_F(RegFileStoreTest, FolderAndFileAppearWithTheFirstWriteOnly) {
    RegFileStore store(file);
    EXPECT_FALSE(store.keyExists(HKEY_CLASSES_ROOT, u8(".gdb")));
    EXPECT_FALSE(store.readString(HKEY_CLASSES_ROOT, u8(".gdb"), QString()).has_value());
    EXPECT_TRUE(store.createKey(HKEY_CLASSES_ROOT, u8("Type"))); // the folders are created when writing
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(ScratchHome::readFile(file), QByteArray("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Type]\n\n"));
}

TEST_F(RegFileStoreTest, AChangeAlreadyInPlaceTakesNoLockAndWritesNothing) {
    {
        RegFileStore first(file);
        ASSERT_TRUE(first.createKey(HKEY_CLASSES_ROOT, u8("Type\\DefaultIcon")));
        ASSERT_TRUE(first.writeString(HKEY_CLASSES_ROOT, u8("Type\\DefaultIcon"), QString(), u8("/bin/x,0")));
    }
    const FileId before = idOf(file);
    const QByteArray bytes = ScratchHome::readFile(file);

    // Another holder of the lock would make any attempt to lock wait and then fail.
    QLockFile other(file + u8(".lock"));
    ASSERT_TRUE(other.tryLock(0));

    RegFileStore second(file); // a second start: fresh copy of the file
    EXPECT_TRUE(second.createKey(HKEY_CLASSES_ROOT, u8("TYPE\\defaulticon")));
    EXPECT_TRUE(second.writeString(HKEY_CLASSES_ROOT, u8("type\\DefaultIcon"), QString(), u8("/bin/x,0")));
    EXPECT_EQ(second.lastError(), QString());
    EXPECT_EQ(idOf(file), before);
    EXPECT_EQ(ScratchHome::readFile(file), bytes);
}

TEST_F(RegFileStoreTest, UnparsableFileIsLeftAsFoundAndEveryWriteFails) {
    const QByteArray broken = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"unterminated\n";
    ScratchHome::writeFile(file, broken);
    const FileId before = idOf(file);

    RegFileStore store(file);
    EXPECT_FALSE(store.keyExists(HKEY_CLASSES_ROOT, u8(".gdb")));
    EXPECT_FALSE(store.createKey(HKEY_CLASSES_ROOT, u8("Other")));
    EXPECT_FALSE(store.writeString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("x")));
    TRegistry reg(std::make_shared<RegFileStore>(file));
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.OpenKey(u8(".gdb"), true));

    EXPECT_EQ(store.lastError(), file + u8(": line 4: a string without its closing quote"));
    EXPECT_EQ(ScratchHome::readFile(file), broken);
    EXPECT_EQ(idOf(file), before);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u8("registry.reg")});

    // Mended by hand: the store takes it up without being made anew.
    ScratchHome::writeFile(file, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.gdb]\n@=\"ok\"\n");
    EXPECT_TRUE(store.writeString(HKEY_CLASSES_ROOT, u8("Other"), QString(), u8("y")));
    EXPECT_EQ(store.readString(HKEY_CLASSES_ROOT, u8(".gdb"), QString()), u8("ok"));
}

TEST_F(RegFileStoreTest, FailuresNameTheFileAndTheReasonAndLeaveTheFileWhole) {
    const struct {
        FileOp op;
        const char* reason;
    } faults[] = {
        {FileOp::Access, "may not be written: Permission denied"},
        {FileOp::Write, "cannot write: No space left on device"},
        {FileOp::Sync, "cannot flush to disk: Input/output error"},
        {FileOp::Rename, "cannot replace the file: Permission denied"},
    };
    RegFileStore seed(file);
    ASSERT_TRUE(seed.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("old")));
    const QByteArray before = ScratchHome::readFile(file);

    for (const auto& f : faults) {
        SCOPED_TRACE(f.reason);
        RegFileStore store(file);
        ASSERT_EQ(store.readString(HKEY_CLASSES_ROOT, u8("Keep"), QString()), u8("old")); // warm copy
        const int err = f.op == FileOp::Write ? ENOSPC : f.op == FileOp::Sync ? EIO : EACCES;
        FileFaults::setHook([&](FileOp op, const QString&) { return op == f.op ? err : 0; });
        const bool ok = f.op == FileOp::Access ? store.canWrite()
                                               : store.writeString(HKEY_CLASSES_ROOT, u8("Keep"), QString(), u8("new"));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(store.lastError().startsWith(
            QDir::toNativeSeparators(f.op == FileOp::Access ? QFileInfo(file).absolutePath() : file)))
            << store.lastError().toStdString();
        EXPECT_TRUE(store.lastError().endsWith(u8(f.reason))) << store.lastError().toStdString();
        EXPECT_EQ(ScratchHome::readFile(file), before);
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // The copy in memory did not keep the change that never reached the file.
        FileFaults::clear();
        EXPECT_EQ(store.readString(HKEY_CLASSES_ROOT, u8("Keep"), QString()), u8("old"));
    }
}

TEST_F(RegFileStoreTest, ChangesOfOtherWritersAreSeenAndKept) {
    RegFileStore a(file);
    RegFileStore b(file);
    ASSERT_TRUE(a.writeString(HKEY_CURRENT_USER, u8("One"), QString(), u8("1")));
    EXPECT_EQ(b.readString(HKEY_CURRENT_USER, u8("one"), QString()), u8("1"));
    ASSERT_TRUE(b.writeString(HKEY_CURRENT_USER, u8("Two"), QString(), u8("2")));
    ASSERT_TRUE(a.writeString(HKEY_CURRENT_USER, u8("Three"), QString(), u8("3"))); // a's copy is stale here
    RegFileStore c(file);
    EXPECT_EQ(c.subKeys(HKEY_CURRENT_USER, QString()), (QStringList{u8("One"), u8("Three"), u8("Two")}));
    EXPECT_EQ(a.readString(HKEY_CURRENT_USER, u8("Two"), QString()), u8("2"));
}

TEST_F(RegFileStoreTest, RefusesWhatTheFileCannotHold) {
    RegFileStore store(file);
    EXPECT_FALSE(store.writeString(HKEY_CLASSES_ROOT, u8("K"), QString(), u8("a") + QChar(0) + u8("b")));
    EXPECT_TRUE(store.lastError().contains(u8("NUL"))) << store.lastError().toStdString();
    EXPECT_FALSE(store.createKey(HKEY_CLASSES_ROOT, u8("a\\\\b")));
    EXPECT_FALSE(store.createKey(0x1234, u8("a")));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(RegFileStoreTest, TwoProcessesWritingAtOnceKeepEachOthersKeys) {
    constexpr int perWriter = 150;
    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[i].start(u8("timeout"), {u8("60"), u8(REGISTRY_WRITER), file, i == 0 ? u8("left") : u8("right"),
                                         QString::number(perWriter)});
    }
    for (QProcess& w : writers) {
        ASSERT_TRUE(w.waitForFinished(90000));
        EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w.exitCode(), 0);
    }
    RegFileStore store(file);
    const QStringList keys = store.subKeys(HKEY_CURRENT_USER, u8("Race"));
    EXPECT_EQ(keys.size(), 2 * perWriter) << store.lastError().toStdString();
    for (const char* side : {"left", "right"}) {
        for (int i = 0; i < perWriter; ++i) {
            const QString key = u8("Race\\%1%2").arg(u8(side)).arg(i);
            EXPECT_EQ(store.readString(HKEY_CURRENT_USER, key, QString()), QString::number(i)) << key.toStdString();
        }
    }
}

// --- TRegistry ---------------------------------------------------------------------------

TEST_F(RegFileStoreTest, OpenKeyFollowsThePathRules) {
    auto store = std::make_shared<RegFileStore>(file);
    TRegistry reg(store);
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);

    const struct {
        const char* key;
        bool canCreate;
        bool ok;
        const char* openAfter; // the open key afterwards
    } steps[] = {
        {"Software\\Brenmoor", true, true, "Software\\Brenmoor"},
        {"Sub", true, true, "Software\\Brenmoor\\Sub"},              // relative to the open key
        {"\\Top\\Deep", true, true, "Top\\Deep"},                    // a leading backslash: from the root
        {"Missing", false, false, "Top\\Deep"},                      // failure keeps the open key
        {"\\", true, false, "Top\\Deep"},                            // names no key
        {"", true, false, "Top\\Deep"},                              //
        {"a\\\\b", true, false, "Top\\Deep"},                        // empty name inside
        {"\\SOFTWARE\\brenmoor", false, true, "SOFTWARE\\brenmoor"}, // letter case does not matter
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(reg.OpenKey(u8(s.key), s.canCreate), s.ok);
        EXPECT_EQ(reg.CurrentPath(), u8(s.openAfter));
    }
    EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, u8("Software\\Brenmoor\\Sub")));
    EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, u8("Top")));
    EXPECT_FALSE(store->keyExists(HKEY_CURRENT_USER, u8("Software\\Brenmoor\\Missing")));

    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_FALSE(reg.OpenKey(u8("Sub"), false)); // relative to the new root now
    EXPECT_TRUE(reg.OpenKey(u8("Sub"), true));
    EXPECT_TRUE(store->keyExists(HKEY_CLASSES_ROOT, u8("Sub")));
}

TEST_F(RegFileStoreTest, WriteStringWritesIntoTheOpenKeyOrThrows) {
    auto store = std::make_shared<RegFileStore>(file);
    TRegistry reg(store);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_THROW(reg.WriteString(QString(), u8("x")), ERegistryException); // no key open
    ASSERT_TRUE(reg.OpenKey(u8("K"), true));
    reg.WriteString(QString(), u8("default"));
    reg.WriteString(u8("Named"), u8("value"));
    EXPECT_EQ(store->readString(HKEY_CLASSES_ROOT, u8("K"), QString()), u8("default"));
    EXPECT_EQ(store->readString(HKEY_CLASSES_ROOT, u8("K"), u8("named")), u8("value"));
    try {
        reg.WriteString(u8("Bad"), u8("a") + QChar(0));
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to set data for 'Bad'"), std::string::npos) << e.what();
    }
}

TEST_F(RegFileStoreTest, WithoutTheRightToWriteOpenKeyFailsAndNothingIsWritten) {
    {
        RegFileStore seed(file);
        ASSERT_TRUE(seed.writeString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("old")));
    }
    const QByteArray before = ScratchHome::readFile(file);
    const FileId id = idOf(file);
    FileFaults::setHook([](FileOp op, const QString&) { return op == FileOp::Access ? EACCES : 0; });

    auto store = std::make_shared<RegFileStore>(file);
    TRegistry reg(store);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.OpenKey(u8(".gdb"), true)); // even though the key exists
    EXPECT_FALSE(reg.OpenKey(u8("New"), true));
    EXPECT_TRUE(store->lastError().contains(u8("Permission denied")));

    reg.SetAccess(KEY_READ); // reading is still allowed, writing is not
    ASSERT_TRUE(reg.OpenKey(u8(".gdb"), false));
    EXPECT_THROW(reg.WriteString(QString(), u8("new")), ERegistryException);
    EXPECT_EQ(ScratchHome::readFile(file), before);
    EXPECT_EQ(idOf(file), id);
}

TEST(RegistryStoreLocation, FollowsTheOverrideThenXdg) {
    ScratchHome home;
    const struct {
        QByteArray override, dataHome;
        QString expected;
    } cases[] = {
        {"/x/own.reg", "/d", u8("/x/own.reg")},
        {"", "/d", u8("/d/brenmoor/registry.reg")},
        {"", "relative/data", home.path(u8("home/.local/share/brenmoor/registry.reg"))},
        {"", "", home.path(u8("home/.local/share/brenmoor/registry.reg"))},
    };
    for (const auto& c : cases) {
        home.setEnv("BRENMOOR_REGISTRY", c.override);
        home.setEnv("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(RegistryStore::defaultPath(), c.expected);
    }

    RegistryStore::setDefaultStore(nullptr);
    auto store = std::dynamic_pointer_cast<RegFileStore>(RegistryStore::defaultStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), home.path(u8("home/.local/share/brenmoor/registry.reg")));
    EXPECT_EQ(RegistryStore::defaultStore(), store); // kept for the process
    RegistryStore::setDefaultStore(nullptr);
}

} // namespace
