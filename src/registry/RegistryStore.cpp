#include "registry/RegistryStore.h"

#include "core/XdgPaths.h"
#include "registry/RegFileStore.h"

#include <mutex>

namespace {
std::mutex& defaultMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<RegistryStore>& defaultSlot() {
    static std::shared_ptr<RegistryStore> store;
    return store;
}
} // namespace

std::shared_ptr<RegistryStore> RegistryStore::defaultStore() {
    const std::lock_guard guard(defaultMutex());
    std::shared_ptr<RegistryStore>& slot = defaultSlot();
    if (!slot) {
        slot = std::make_shared<RegFileStore>(defaultPath());
    }
    return slot;
}

void RegistryStore::setDefaultStore(std::shared_ptr<RegistryStore> store) {
    const std::lock_guard guard(defaultMutex());
    // nullptr: the next defaultStore() makes a fresh one at the then current defaultPath().
    defaultSlot() = std::move(store);
}

QString RegistryStore::defaultPath() {
    using brenmoor::core::XdgPaths;
    return XdgPaths::storePath("BRENMOOR_REGISTRY", XdgPaths::dataHome(), QStringLiteral("brenmoor/registry.reg"));
}
