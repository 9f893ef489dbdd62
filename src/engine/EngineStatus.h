#pragma once
// The engine's status codes, carried by a failure's core::Error beside its message, and its
// configuration modes.

#include <QString>
#include <cstdint>

namespace brenmoor::engine {

namespace status {
inline constexpr std::uint32_t InvalidParameter = 0x2103;  // name, driver, parameter string
inline constexpr std::uint32_t InvalidMode = 0x2104;       // configuration mode
inline constexpr std::uint32_t NameNotUnique = 0x2C06;     // an alias of that name exists
inline constexpr std::uint32_t NoSuchAlias = 0x2C07;       // no alias of that name
inline constexpr std::uint32_t InvalidConfigFile = 0x2D01; // the file cannot be parsed
inline constexpr std::uint32_t ConfigReadError = 0x2D02;
inline constexpr std::uint32_t ConfigWriteError = 0x2D03;

// The text of NameNotUnique: the form recognises a taken name by this whole message.
inline QString nameNotUniqueText() {
    return QStringLiteral("Name not unique in this context.");
}

// The text of NoSuchAlias.
inline QString noSuchAliasText(const QString& name) {
    return QStringLiteral("No alias named \"%1\".").arg(name);
}
} // namespace status

// Configuration modes, as bits: what a call sees and changes.
namespace cfgmode {
inline constexpr std::uint16_t Session = 0x1;                       // this engine's own aliases
inline constexpr std::uint16_t Persistent = 0x2;                    // the configuration file
inline constexpr std::uint16_t Global = 0x4;                        // aliases every session sees
inline constexpr std::uint16_t All = Session | Persistent | Global; // a fresh engine
} // namespace cfgmode

} // namespace brenmoor::engine
