// TRegistry over the file store: the path rules of OpenKey, WriteString into the open key,
// and the rights that refuse a write, each failure with its reason.

#include "registry/TRegistry.h"
#include "registry/RegFileStore.h"

#include "FailingFileOps.h"
#include "FileIdentity.h"
#include "ScratchHome.h"
#include "StoredValue.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace brenmoor::registry;

using brenmoor::test::FailingFileOps;
using brenmoor::test::storedValue;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

class TRegistryTest : public ::testing::Test {
protected:
    ScratchHome home;
    QString file = home.path(u8("reg/registry.reg"));
};

TEST_F(TRegistryTest, OpenKeyFollowsThePathRules) {
    auto store = std::make_shared<RegFileStore>(file);
    TRegistry reg(*store);
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);

    const struct {
        const char* key;
        bool canCreate;
        bool ok;
        const char* openAfter;     // the open key afterwards
        const char* why = nullptr; // what lastFailure names after a failure
    } steps[] = {
        {.key = "Software\\Brenmoor", .canCreate = true, .ok = true, .openAfter = "Software\\Brenmoor"},
        // relative to the open key
        {.key = "Sub", .canCreate = true, .ok = true, .openAfter = "Software\\Brenmoor\\Sub"},
        // a leading backslash: from the root
        {.key = "\\Top\\Deep", .canCreate = true, .ok = true, .openAfter = "Top\\Deep"},
        // failure keeps the open key
        {.key = "Missing", .canCreate = false, .ok = false, .openAfter = "Top\\Deep", .why = "does not exist"},
        // names no key
        {.key = "\\", .canCreate = true, .ok = false, .openAfter = "Top\\Deep", .why = "names no key"},
        {.key = "", .canCreate = true, .ok = false, .openAfter = "Top\\Deep", .why = "names no key"},
        // empty name inside
        {.key = "a\\\\b", .canCreate = true, .ok = false, .openAfter = "Top\\Deep", .why = "holds an empty key name"},
        // letter case does not matter
        {.key = "\\SOFTWARE\\brenmoor", .canCreate = false, .ok = true, .openAfter = "SOFTWARE\\brenmoor"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(reg.OpenKey(u8(s.key), s.canCreate), s.ok);
        EXPECT_EQ(reg.CurrentPath(), u8(s.openAfter));
        if (!s.ok) {
            ASSERT_TRUE(reg.lastFailure().has_value());
            EXPECT_TRUE(reg.lastFailure()->contains(u8(s.why))) << reg.lastFailure()->toStdString();
        }
    }
    EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, u8("Software\\Brenmoor\\Sub")).value());
    EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, u8("Top")).value());
    EXPECT_FALSE(store->keyExists(HKEY_CURRENT_USER, u8("Software\\Brenmoor\\Missing")).value());

    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_EQ(reg.CurrentPath(), QString());     // the open key was closed
    EXPECT_FALSE(reg.OpenKey(u8("Sub"), false)); // relative to the new root now
    EXPECT_TRUE(reg.OpenKey(u8("Sub"), true));
    EXPECT_TRUE(store->keyExists(HKEY_CLASSES_ROOT, u8("Sub")).value());
}

TEST_F(TRegistryTest, WriteStringWritesIntoTheOpenKeyOrThrows) {
    auto store = std::make_shared<RegFileStore>(file);
    TRegistry reg(*store);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_THROW(reg.WriteString(QString(), u8("x")), ERegistryException); // no key open
    ASSERT_TRUE(reg.OpenKey(u8("K"), true));
    reg.WriteString(QString(), u8("default"));
    reg.WriteString(u8("Named"), u8("value"));
    EXPECT_EQ(storedValue(*store, HKEY_CLASSES_ROOT, u8("K")), u8("default"));
    EXPECT_EQ(storedValue(*store, HKEY_CLASSES_ROOT, u8("K"), u8("named")), u8("value"));
    try {
        reg.WriteString(u8("Bad"), u8("a") + QChar(0));
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        // The store's reason, naming the file, follows the value's name.
        EXPECT_EQ(e.what(), u8("Failed to set data for 'Bad': %1: a NUL character cannot be stored in a string value")
                                .arg(file)
                                .toStdString());
        EXPECT_EQ(reg.lastFailure(), file + u8(": a NUL character cannot be stored in a string value"));
    }
}

TEST_F(TRegistryTest, WithoutTheRightToWriteOpenKeyFailsAndNothingIsWritten) {
    {
        RegFileStore seed(file);
        ASSERT_TRUE(seed.writeString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("old")));
    }
    const QByteArray before = ScratchHome::readFile(file);
    const FileIdentity id = FileIdentity::of(file);
    auto store = std::make_shared<RegFileStore>(file, FailingFileOps::failing(FailingFileOps::Call::Access, EACCES));
    TRegistry reg(*store);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.OpenKey(u8(".gdb"), true)); // even though the key exists
    EXPECT_FALSE(reg.OpenKey(u8("New"), true));
    ASSERT_TRUE(reg.lastFailure().has_value());
    EXPECT_TRUE(reg.lastFailure()->contains(u8("Permission denied"))) << reg.lastFailure()->toStdString();

    reg.SetAccess(KEY_READ); // reading is still allowed, writing is not
    ASSERT_TRUE(reg.OpenKey(u8(".gdb"), false));
    EXPECT_THROW(reg.WriteString(QString(), u8("new")), ERegistryException);
    EXPECT_EQ(ScratchHome::readFile(file), before);
    EXPECT_EQ(FileIdentity::of(file), id);
}

} // namespace
