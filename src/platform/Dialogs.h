#pragma once
// The beeps and message boxes that the window gives the user. main() hands the window one
// of these; a test hands in its own, which notes what the user would have heard and seen.

#include "platform/BeepTypes.h"

#include <QString>

namespace brenmoor::platform {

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
