// Waits until COUNT top-level windows titled TITLE are mapped and prints the
// time of that moment (Unix milliseconds). It listens for map events instead
// of polling the window tree: polling hundreds of windows would itself load
// the X server the programs under measurement depend on.
//
// Usage: wait_mapped TITLE COUNT. Start it before the program; it prints
// "ready" once it listens.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE COUNT\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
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
    while (mapped.size() < count) {
        XEvent event;
        XNextEvent(display, &event);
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
