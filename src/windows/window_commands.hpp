#pragma once

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::windows {

struct WindowContext;

// Shared with the tray's show-all and hide-all items.
void show_all_notes(WindowContext& ctx);
void hide_all_notes(WindowContext& ctx);

void register_window_commands(commands::CommandTable& table, WindowContext& ctx);

}  // namespace quillpad::windows
