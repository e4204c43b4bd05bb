#pragma once
// Descriptors watched by the GTK main loop.
#include <functional>

namespace quillpad::platform::gtk {

// Calls `on_readable` on the main loop each time `fd` can be read or has hung
// up, until it returns false. Callable from any thread.
void watch_readable(int fd, std::function<bool()> on_readable);

}  // namespace quillpad::platform::gtk
