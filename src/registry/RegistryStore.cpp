#include "registry/RegistryStore.h"

#include "core/XdgPaths.h"

namespace brenmoor::registry {

QString RegistryStore::defaultPath() {
    using brenmoor::core::XdgPaths;
    return XdgPaths::storePath("BRENMOOR_REGISTRY", XdgPaths::dataHome(), QStringLiteral("brenmoor/registry.reg"));
}

} // namespace brenmoor::registry
