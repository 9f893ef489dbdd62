// Prints "bell" each time the X server rings its bell (an XKB bell notification), after a first
// line "ready" once it listens, for tests that check that the program rang it.
// Usage: bell_watch (on $DISPLAY; ends when killed)

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display with XKB\n");
        return 2;
    }
    int eventBase = 0;
    if (!XkbQueryExtension(display, nullptr, &eventBase, nullptr, nullptr, nullptr) ||
        !XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        std::fprintf(stderr, "cannot listen for the bell\n");
        return 2;
    }
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase && reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify) {
            std::printf("bell\n");
            std::fflush(stdout);
        }
    }
}
