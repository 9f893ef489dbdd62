#pragma once
// The beep types the window asks for, with the system's values: the boxes give them, and the
// event sounds play a sound for each.

namespace brenmoor::platform {

inline constexpr unsigned MB_OK = 0x00u;
inline constexpr unsigned MB_ICONHAND = 0x10u;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30u;
inline constexpr unsigned MB_ICONINFORMATION = 0x40u;

} // namespace brenmoor::platform
