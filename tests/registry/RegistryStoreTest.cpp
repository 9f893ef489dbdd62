// Where the store lives by default, and that the default store is made once per process.

#include "registry/RegistryStore.h"
#include "registry/RegFileStore.h"

#include "ScratchHome.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

TEST(RegistryStoreLocation, FollowsTheOverrideThenXdg) {
    ScratchHome home;
    const struct {
        QByteArray override, dataHome;
        QString expected;
    } cases[] = {
        {.override = "/x/own.reg", .dataHome = "/d", .expected = u8("/x/own.reg")},
        {.override = "", .dataHome = "/d", .expected = u8("/d/brenmoor/registry.reg")},
        {.override = "",
         .dataHome = "relative/data",
         .expected = home.path(u8("home/.local/share/brenmoor/registry.reg"))},
        {.override = "", .dataHome = "", .expected = home.path(u8("home/.local/share/brenmoor/registry.reg"))},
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
