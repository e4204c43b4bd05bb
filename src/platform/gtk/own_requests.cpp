#include "platform/gtk/own_requests.hpp"

#include <algorithm>

namespace quillpad::platform::gtk {
namespace {

struct Span {
    int start = 0;
    int length = 0;
};

Span horizontal(const WindowRect& r) { return {r.x, r.width}; }
Span vertical(const WindowRect& r) { return {r.y, r.height}; }

std::optional<int> asked(const std::optional<WindowPoint>& point, int WindowPoint::*member) {
    if (!point) return std::nullopt;
    return (*point).*member;
}

// One direction of a configure event and of the request it may answer.
struct Axis {
    Span now, before, screen;
    std::optional<int> asked_start, asked_length;
    int minimum = 0;
};

bool explains_length(const Axis& a) {
    const auto held = [&](int length) { return std::max(length, a.minimum); };
    if (a.now.length == a.before.length || a.now.length == held(a.before.length)) return true;
    return a.asked_length &&
           (a.now.length == *a.asked_length || a.now.length == held(*a.asked_length));
}

// Of a window smaller than this, a window manager may keep more on screen
// than the window itself (openbox keeps 30 px: an 8 px strip asked at the
// right edge lands 22 px further in).
constexpr int kKeptOnScreen = 64;

// Window managers keep windows on screen: the answer to a move may lie
// anywhere between the asked place and the nearest place that keeps enough
// of the window on screen. A window grown by a resize or new size hints is
// pulled in from where it was, before any move the program asks next; and
// the window manager may place it for the asked size before it has that size.
bool explains_start(const Axis& a) {
    if (a.now.start == a.before.start) return true;
    const int from = a.asked_start.value_or(a.before.start);
    const int length = std::max(a.now.length, a.asked_length.value_or(0));
    const int kept = std::min(std::max(length, kKeptOnScreen), a.screen.length);
    const int last = a.screen.start + a.screen.length - kept;
    const int first = std::min(a.screen.start + kept - length, last);
    const int pulled = std::clamp(from, first, last);
    return a.now.start >= std::min(from, pulled) && a.now.start <= std::max(from, pulled);
}

bool explains(const Axis& a) { return explains_length(a) && explains_start(a); }

}  // namespace

bool answers_own_request(const OwnRequest& request, const WindowRect& before, const WindowRect& now,
                         const WindowRect& screen, WindowPoint minimum) {
    const Axis across{horizontal(now), horizontal(before), horizontal(screen),
                      asked(request.position, &WindowPoint::x), asked(request.size, &WindowPoint::x),
                      minimum.x};
    const Axis down{vertical(now), vertical(before), vertical(screen),
                    asked(request.position, &WindowPoint::y), asked(request.size, &WindowPoint::y),
                    minimum.y};
    return explains(across) && explains(down);
}

}  // namespace quillpad::platform::gtk
