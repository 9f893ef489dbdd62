#pragma once
// The beeps and message boxes that the window gives the user. main() hands the window one
// of these; a test hands in its own, which notes what the user would have heard and seen.

#include <QString>

namespace brenmoor::platform {

// Beep types, with the system's values.
inline constexpr unsigned MB_OK = 0x00u;
inline constexpr unsigned MB_ICONHAND = 0x10u;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30u;
inline constexpr unsigned MB_ICONINFORMATION = 0x40u;

class Dialogs {
public:
    enum class Kind { Information, Warning, Error };

    Dialogs() = default;
    virtual ~Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // Starts the desktop's event sound for the beep type (see EventSound) and returns at once.
    virtual void MessageBeep(unsigned type);
    // A modal box of the kind, titled "Information", "Warning" or "Error", with the kind's
    // icon, the text as plain text and a single "OK" that Enter and Escape also press;
    // centred on the screen, frame included.
    virtual void showMessage(Kind kind, const QString& text);
};

} // namespace brenmoor::platform
