#pragma once
// Pages that do not come up. When the shared web process ends, every view
// is loaded again at its own address (also a view whose first load never
// finished, which a reload would leave blank); a sleeping window has no view
// and sleeps on. A window created hidden, or waking, waits
// for its page to show it; past kPageReadyWait it is loaded once more, and
// past another wait it is shown with an error page instead of staying away.
#include <chrono>
#include <string>

namespace quillpad::platform::gtk {

struct ShellState;
struct ShellWindow;

inline constexpr std::chrono::seconds kPageReadyWait{20};
// A page whose web process keeps dying is given up after this many loads in a row.
inline constexpr int kMaxReloadsWithoutLoad = 5;

// Loads `address` into the window's view and watches it from now on.
void load_page(ShellWindow& w, const std::string& address, bool waits_to_be_shown);

// The window was shown or hidden on request: it waits no longer.
void stop_waiting_for_page(ShellWindow& w);

// A page called a command or finished loading: the web process is at work.
void note_page_activity(ShellState& state);

}  // namespace quillpad::platform::gtk
