#pragma once
// Windows of which the program keeps at most one: a second request brings
// the open one forward instead of making another.
#include "commands/command_table.hpp"
#include "platform/shell.hpp"

namespace quillpad::app {

// Creates the window, or unminimises, shows and focuses the one open under
// its label. Failures are logged and dropped.
void open_single_window(platform::Shell& shell, const platform::WindowOptions& options);

// Opens the settings window, or brings the existing one forward.
void open_settings_window(platform::Shell& shell);

// The list of every note, with search and the recently deleted.
void open_notes_list_window(platform::Shell& shell);

void register_notes_list_command(commands::CommandTable& table, platform::Shell& shell);

}  // namespace quillpad::app
