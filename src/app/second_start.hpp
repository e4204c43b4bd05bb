#pragma once

namespace quillpad::app {
class AppContext;

// What starting the program again does in the running instance: the hotkey
// is registered afresh and a new note opens. Runs on the main thread.
void on_second_start(AppContext& ctx);

}  // namespace quillpad::app
