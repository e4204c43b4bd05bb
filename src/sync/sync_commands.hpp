#pragma once
// sync_now_cmd and sync_status_cmd.
#include "sync/sync_engine.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::sync {

void register_sync_commands(commands::CommandTable& table, SyncContext& ctx);

}  // namespace quillpad::sync
