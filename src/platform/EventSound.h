#pragma once
// The desktop's own event sounds for the program's beeps: the freedesktop sound theme's
// names, played through libcanberra as GTK and KDE programs play theirs. A beep never waits
// for its sound; where no sound can be played the desktop bell rings instead, and a
// desktop whose user turned event sounds off hears nothing. libcanberra, GIO and ALSA are
// loaded with the first beep, so that a start without one loads none of them.

#include <QString>

#include <functional>

namespace brenmoor::platform::eventsound {

// The sound-theme name for a beep type: "dialog-information", "dialog-warning",
// "dialog-error", and "bell" for MB_OK and any type without a sound of its own.
QString nameFor(unsigned beepType);

// False when the desktop's setting says programs play no event sounds (GNOME's
// org.gnome.desktop.sound event-sounds, where that schema is installed).
bool enabled();

// Starts the beep's sound on a worker once the next window is drawn (or after a moment
// when none shows), and returns at once; rings the bell when the sound cannot be played.
void play(unsigned beepType);

namespace detail {
// Runs task once the next window is on the screen and drawn, or after 250 ms when none shows.
void afterNextWindow(std::function<void()> task);
} // namespace detail

} // namespace brenmoor::platform::eventsound
