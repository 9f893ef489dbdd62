#pragma once
// Centres a window on its screen as the user sees it: with the frame the window manager
// draws around it, which on X11 is known only once the manager has been asked.

class QWidget;

namespace brenmoor::platform::windowplacement {

// Call before the window is mapped (before show(), or from its show event): the window
// then appears where it belongs, without a jump. On X11 a window manager that offers
// the frame's size beforehand is asked for it; elsewhere the window's own size is
// centred (on Wayland the compositor places windows itself).
void centreOnScreen(QWidget& window);

} // namespace brenmoor::platform::windowplacement
