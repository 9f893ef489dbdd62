#include "registry/RegistryStore.h"

#include "core/XdgPaths.h"
#include "registry/RegFileStore.h"

namespace {
std::shared_ptr<RegistryStore>& defaultSlot() {
    static std::shared_ptr<RegistryStore> store;
    return store;
}
} // namespace

std::shared_ptr<RegistryStore> RegistryStore::defaultStore() {
    std::shared_ptr<RegistryStore>& slot = defaultSlot();
    if (!slot) {
        slot = std::make_shared<RegFileStore>(defaultPath());
    }
    return slot;
}

void RegistryStore::setDefaultStore(std::shared_ptr<RegistryStore> store) {
    // nullptr: the next defaultStore() makes a fresh one at the then current defaultPath().
    defaultSlot() = std::move(store);
}

QString RegistryStore::defaultPath() {
    using brenmoor::core::XdgPaths;
    return XdgPaths::storePath("BRENMOOR_REGISTRY", XdgPaths::dataHome(), QStringLiteral("brenmoor/registry.reg"));
}
