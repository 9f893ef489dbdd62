// Starts a program and ends it as soon as it maps a top-level window with the given
// title, so that a benchmark can time a whole process from its start to its window
// shown. Run it on a display without a window manager: top-level windows are then
// children of the root window, and their MapNotify arrives here directly. Prints the time
// to the window in milliseconds, then the processor time (user and system) the program
// spent and its peak memory in KiB, both as the system counted them when it ended.
//
// With --then-press it times a key press instead: once the window is mapped it gets the
// keyboard (no window manager gives it), TEXT is typed, and when the program has taken every
// key of it (it stamps _NET_WM_USER_TIME with each key's time) and had a moment to draw them,
// KEYS are pressed (alt+a: Alt, then A). The time is from that press to the program's window
// titled UNTIL, and the processor time the program's over the same span.
//
// A window of the program's with any other title fails the run (an "Error" box where the
// window or "Information" was awaited): its time would be that of another road.
// Usage: brenmoor_startup_probe [--type TEXT] [--then-press KEYS --until UNTIL] <title> <program> [arguments...]

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Every wait ends within this many seconds.
constexpr double Limit = 30.0;

Display* display = nullptr;
pid_t child = -1;

[[noreturn]] void giveUp(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::exit(1);
}

std::string windowTitle(Window window) {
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

// A 32-bit CARDINAL property (Xlib hands each item over as a long), or 0 when unset.
unsigned long cardinal(Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && items == 1) {
            value = *reinterpret_cast<unsigned long*>(data) & 0xffffffffUL;
        }
        XFree(data);
    }
    return value;
}

double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

double milliseconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Hands every event to `taken` until it returns true; gives up when the program ends or
// the limit passes.
template <typename Taken> void await(const timespec& since, const std::string& what, Taken taken) {
    const int fd = ConnectionNumber(display);
    while (secondsSince(since) < Limit) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (taken(event)) {
                return;
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            child = -1;
            giveUp("the program ended while the probe awaited " + what);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    giveUp("the probe awaited " + what + " for 30 seconds in vain");
}

// The program's next window mapped, which must be titled `title`. Windows of other programs
// and those without a title or managed by no one (menus, tooltips) are passed over.
Window awaitWindow(const std::string& title, const timespec& since) {
    Window found = None;
    await(since, "a window titled \"" + title + "\"", [&](const XEvent& event) {
        if (event.type != MapNotify || event.xmap.override_redirect) {
            return false;
        }
        const Window window = event.xmap.window;
        const std::string shown = windowTitle(window);
        if (shown.empty() || static_cast<pid_t>(cardinal(window, "_NET_WM_PID")) != child) {
            return false;
        }
        if (shown != title) {
            giveUp("the program showed \"" + shown + "\" where \"" + title + "\" was awaited");
        }
        found = window;
        return true;
    });
    return found;
}

KeyCode keyCode(KeySym symbol, std::string_view name) {
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        giveUp("no key for \"" + std::string(name) + "\"");
    }
    return code;
}

// The keys of "alt+a", "ctrl+shift+s" and so on, in the order they go down.
std::vector<KeyCode> chord(std::string_view keys) {
    std::vector<KeyCode> codes;
    while (!keys.empty()) {
        const std::size_t plus = keys.find('+');
        const std::string part(keys.substr(0, plus));
        keys = plus == std::string_view::npos ? std::string_view() : keys.substr(plus + 1);
        KeySym symbol = XStringToKeysym(part.c_str());
        if (part == "alt") {
            symbol = XK_Alt_L;
        } else if (part == "ctrl") {
            symbol = XK_Control_L;
        } else if (part == "shift") {
            symbol = XK_Shift_L;
        }
        codes.push_back(keyCode(symbol, part));
    }
    return codes;
}

// Types `text` into the focused window, one key down and up per character; only characters
// on a key's first level (no Shift), which is all an alias name here needs.
void type(Window window, const std::string& text) {
    for (const char c : text) {
        const std::string name(1, c);
        const KeyCode code = keyCode(XStringToKeysym(name.c_str()), name);
        if (XkbKeycodeToKeysym(display, code, 0, 0) != XStringToKeysym(name.c_str())) {
            giveUp("cannot type \"" + name + "\" without Shift");
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XFlush(display);
    // Each of our presses comes here too; the program stamps the window with the time of the
    // last one once it has read it.
    timespec typed{};
    clock_gettime(CLOCK_MONOTONIC, &typed);
    std::size_t seen = 0;
    Time last = CurrentTime;
    await(typed, "the typed keys taken", [&](const XEvent& event) {
        if (event.type == KeyPress && event.xkey.window == window) {
            ++seen;
            last = event.xkey.time;
        }
        return seen == text.size() && cardinal(window, "_NET_WM_USER_TIME") >= last;
    });
}

} // namespace

int main(int argc, char* argv[]) {
    std::string text;
    std::string keys;
    std::string until;
    bool wrong = false;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; first += 2) {
        const std::string_view option = argv[first];
        std::string* value = option == "--type"         ? &text
                             : option == "--then-press" ? &keys
                             : option == "--until"      ? &until
                                                        : nullptr;
        if (value == nullptr || first + 1 == argc) {
            wrong = true;
            break;
        }
        *value = argv[first + 1];
    }
    // Typing is only done on the way to a key press.
    if (wrong || argc - first < 2 || keys.empty() != until.empty() || (keys.empty() && !text.empty())) {
        std::fprintf(stderr,
                     "usage: %s [--type TEXT] [--then-press KEYS --until UNTIL] <title> <program> [arguments...]\n",
                     argv[0]);
        return 2;
    }
    const std::string title = argv[first];
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    int unused = 0;
    if (!keys.empty() && !XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
        std::fprintf(stderr, "the display has no XTEST extension to press keys with\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first + 1], argv + first + 1);
        std::perror(argv[first + 1]);
        _exit(127);
    }

    const Window window = awaitWindow(title, start);
    double wall = secondsSince(start) * 1e3;
    double processor = -1;
    if (!keys.empty()) {
        XSelectInput(display, window, KeyPressMask | PropertyChangeMask);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        if (!text.empty()) {
            type(window, text);
        }
        // The last keys' echo drawn before the clock starts.
        usleep(100000);
        const std::vector<KeyCode> codes = chord(keys);
        clockid_t cpuClock{};
        timespec cpuBefore{};
        timespec cpuAfter{};
        if (clock_getcpuclockid(child, &cpuClock) != 0 || clock_gettime(cpuClock, &cpuBefore) != 0) {
            giveUp("cannot read the program's processor time");
        }
        timespec pressed{};
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (i + 1 == codes.size()) {
                XFlush(display);
                clock_gettime(CLOCK_MONOTONIC, &pressed);
            }
            XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
        }
        for (std::size_t i = codes.size(); i-- > 0;) {
            XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
        }
        XFlush(display);
        awaitWindow(until, pressed);
        wall = secondsSince(pressed) * 1e3;
        clock_gettime(cpuClock, &cpuAfter);
        processor = milliseconds(cpuAfter) - milliseconds(cpuBefore);
    }
    kill(child, SIGKILL);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    XCloseDisplay(display);
    if (processor < 0) {
        const auto ms = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
        };
        processor = ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    std::printf("%.2f %.2f %ld\n", wall, processor, usage.ru_maxrss);
    return 0;
}
