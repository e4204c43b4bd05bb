#pragma once
// One command call from a page: the JSON text {command, args} in, the core's
// answer out. Runs on a command thread.
#include <string>

#include "platform/shell.hpp"

namespace quillpad::platform {

// Never throws: malformed calls and handler exceptions become error answers.
CommandReply run_command_call(const CommandHandler& handler, const std::string& request_json);

}  // namespace quillpad::platform
