#pragma once
#include <string>

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::windows {

struct WindowContext;

// Shows, un-minimises and focuses the note's window, or creates it; throws
// "便签不存在", "便签已删除" or a window error.
void open_note(WindowContext& ctx, const std::string& id);

// Shared with the tray's show-all and hide-all items.
void show_all_notes(WindowContext& ctx);
void hide_all_notes(WindowContext& ctx);

void register_window_commands(commands::CommandTable& table, WindowContext& ctx);

}  // namespace quillpad::windows
