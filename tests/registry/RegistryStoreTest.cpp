// Where the store lives by default.

#include "registry/RegistryStore.h"

#include "ScratchHome.h"

#include <gtest/gtest.h>

using namespace brenmoor::registry;

namespace {

// Sets the two environment variables that decide the store's default path, case by case in a
// scratch home, and compares the resulting path.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

TEST(RegistryStoreLocation, FollowsTheOverrideThenXdg) {
    ScratchHome home;
    // The override is used whole, while a data home gets brenmoor/registry.reg appended. A
    // relative data home is passed over like an empty one.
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
}

} // namespace
