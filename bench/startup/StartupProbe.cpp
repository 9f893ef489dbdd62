// Starts a program and ends it as soon as it maps a top-level window with the given
// title, so that a benchmark can time a whole process from its start to its window
// shown. Run it on a display without a window manager: top-level windows are then
// children of the root window, and their MapNotify arrives here directly. Prints the time
// to the window in milliseconds, then the processor time (user and system) the program
// spent and its peak memory in KiB, both as the system counted them when it ended.
// Usage: brenmoor_startup_probe <title> <program> [arguments...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

std::string windowTitle(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const Atom property : {netWmName, static_cast<Atom>(XA_WM_NAME)}) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom wanted = property == netWmName ? utf8 : static_cast<Atom>(AnyPropertyType);
        if (XGetWindowProperty(display, window, property, 0, 1024, False, wanted, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            std::string title(reinterpret_cast<const char*>(data), items);
            XFree(data);
            if (!title.empty()) {
                return title;
            }
        }
    }
    return {};
}

double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <title> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    int result = 1;
    const int fd = ConnectionNumber(display);
    while (secondsSince(start) < 30.0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowTitle(display, event.xmap.window) == title) {
                result = 0;
                break;
            }
        }
        if (result == 0) {
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before it showed \"%s\"\n", title.c_str());
            XCloseDisplay(display);
            return 1;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    const double toWindow = secondsSince(start);
    if (result != 0) {
        std::fprintf(stderr, "no window titled \"%s\" within 30 seconds\n", title.c_str());
    }
    kill(child, SIGKILL);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    XCloseDisplay(display);
    if (result == 0) {
        const auto ms = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
        };
        std::printf("%.2f %.2f %ld\n", toWindow * 1e3, ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss);
    }
    return result;
}
