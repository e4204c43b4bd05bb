#pragma once

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::remind {

struct RemindContext;

void register_reminder_commands(commands::CommandTable& table, RemindContext& ctx);

}  // namespace quillpad::remind
