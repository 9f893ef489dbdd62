// Prints "request" each time a client asks the window manager for a window's frame (a
// _NET_REQUEST_FRAME_EXTENTS message to the root window), after a first line "ready" once it
// listens, for tests of a display where no window manager answers such a request.
// Usage: frame_request_watch (on $DISPLAY; ends when killed)

#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    // Interned here, so that the name exists whether or not a window manager made it.
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    // Messages to the root are sent to the clients that select substructure events on it.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == request) {
            std::printf("request\n");
            std::fflush(stdout);
        }
    }
}
