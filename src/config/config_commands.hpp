#pragma once

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::config {

// get_config_cmd, the three save commands and get_app_info_cmd.
void register_config_commands(commands::CommandTable& table);

}  // namespace quillpad::config
