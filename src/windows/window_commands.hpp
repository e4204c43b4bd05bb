#pragma once

namespace quillpad::app {
struct AppContext;
}
namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::windows {

// Shared with the tray's show-all and hide-all items.
void show_all_notes(app::AppContext& ctx);
void hide_all_notes(app::AppContext& ctx);

void register_window_commands(commands::CommandTable& table);

}  // namespace quillpad::windows
