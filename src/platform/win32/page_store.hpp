#pragma once
// Asks every page to store what it holds, as when it goes away.
#include <chrono>
#include <functional>

#include "platform/win32/shell_state.hpp"

namespace quillpad::platform::win32 {

// Calls `done` on the main thread once the pages' scripts have run and their
// command calls have been answered, or once `limit` has passed.
void ask_pages_to_store(ShellState& state, std::chrono::milliseconds limit, std::function<void()> done);

}  // namespace quillpad::platform::win32
