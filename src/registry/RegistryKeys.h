#pragma once
// The registry's root keys and access rights, with the values the system gives them,
// so that code written against the system registry reads the same here.

#include <QString>
#include <cstdint>

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

using REGSAM = std::uint32_t;
inline constexpr REGSAM KEY_READ = 0x20019u;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003Fu;

namespace brenmoor::registry {
// "HKEY_CLASSES_ROOT" and so on; empty for an unknown value.
QString rootName(HKEY root);
// The inverse of rootName, case-insensitive; 0 when the name is no root.
HKEY rootFromName(const QString& name);
} // namespace brenmoor::registry
