/*
 * Translates between root key values and their names by scanning one small table, so both
 * directions know the same five roots.
 */
#include "registry/RegistryKeys.h"

#include <array>
#include <utility>

namespace brenmoor::registry {

namespace {
constexpr std::array<std::pair<HKEY, const char*>, 5> roots{{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
}};
} // namespace

QString rootName(HKEY root) {
    for (const auto& [key, name] : roots) {
        if (key == root) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

HKEY rootFromName(const QString& name) {
    for (const auto& [key, text] : roots) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            return key;
        }
    }
    // None of the roots in the table has the value 0, so it cannot be mistaken for a match.
    return 0;
}

} // namespace brenmoor::registry
