#pragma once
// The statuses that engine calls return: 0 is success, anything else a failure whose
// texts the engine gives on request.

#include <QString>
#include <cstdint>

namespace brenmoor::engine {

using DBIResult = std::uint32_t;

namespace status {
inline constexpr DBIResult Ok = 0x0000;
inline constexpr DBIResult NotInitialized = 0x2101; // a call before start
inline constexpr DBIResult InvalidHandle = 0x2102;
inline constexpr DBIResult InvalidParameter = 0x2103;  // name, driver, parameter string
inline constexpr DBIResult InvalidMode = 0x2104;       // configuration mode
inline constexpr DBIResult NotSupported = 0x2105;      // e.g. saving to another file
inline constexpr DBIResult NameNotUnique = 0x2C06;     // an alias of that name exists
inline constexpr DBIResult InvalidConfigFile = 0x2D01; // the file cannot be parsed
inline constexpr DBIResult ConfigReadError = 0x2D02;
inline constexpr DBIResult ConfigWriteError = 0x2D03;

// The text of NameNotUnique: the form recognises a taken name by this whole message.
inline QString nameNotUniqueText() {
    return QStringLiteral("Name not unique in this context.");
}
} // namespace status

// Configuration modes, as bits: what a call sees and changes.
namespace cfgmode {
inline constexpr std::uint16_t Session = 0x1;                       // this session's aliases
inline constexpr std::uint16_t Persistent = 0x2;                    // the configuration file
inline constexpr std::uint16_t Global = 0x4;                        // aliases every session sees
inline constexpr std::uint16_t All = Session | Persistent | Global; // a fresh session
} // namespace cfgmode

} // namespace brenmoor::engine
