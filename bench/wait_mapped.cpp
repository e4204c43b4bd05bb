// Waits until COUNT top-level windows titled TITLE are mapped and prints the
// time of that moment (Unix milliseconds). It listens for map events instead
// of polling the window tree: polling hundreds of windows would itself load
// the X server the programs under measurement depend on.
//
// Usage: wait_mapped TITLE COUNT [SECONDS]. Start it before the program; it
// prints "ready" once it listens. After SECONDS (default 300) without COUNT
// windows it says how many came and fails.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish at any time

std::string window_title(Display* display, Window window) {
    static const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count,
                           &rest, &data) != Success || !data)
        return {};
    std::string title(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Waits for the next event until `deadline_ms`; false when the time ran out.
bool next_event(Display* display, XEvent& event, long long deadline_ms) {
    while (!XPending(display)) {
        const long long left = deadline_ms - now_ms();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
    XNextEvent(display, &event);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s TITLE COUNT [SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
    const long long seconds = argc == 4 ? std::strtoll(argv[3], nullptr, 10) : 300;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::set<Window> mapped;
    const long long deadline = now_ms() + seconds * 1000;
    while (mapped.size() < count) {
        XEvent event;
        if (!next_event(display, event, deadline)) {
            std::fprintf(stderr, "only %zu of %zu windows titled %s mapped after %lld s\n",
                         mapped.size(), count, wanted.c_str(), seconds);
            return 1;
        }
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // New top-level windows report their own mapping from now on.
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
        } else if (event.type == MapNotify && window_title(display, event.xmap.window) == wanted) {
            mapped.insert(event.xmap.window);
        } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
            mapped.erase(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
        }
    }
    std::printf("%lld\n", now_ms());
    XCloseDisplay(display);
}
