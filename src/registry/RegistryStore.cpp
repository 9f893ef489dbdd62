/*
 * Builds the default store path by handing storePath the variable, the data folder and the file
 * name.
 */
#include "registry/RegistryStore.h"

#include "core/XdgPaths.h"

namespace brenmoor::registry {

QString RegistryStore::defaultPath() {
    namespace xdgpaths = brenmoor::core::xdgpaths;
    return xdgpaths::storePath("BRENMOOR_REGISTRY", xdgpaths::dataHome(), QStringLiteral("brenmoor/registry.reg"));
}

} // namespace brenmoor::registry
