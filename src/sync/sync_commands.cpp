#include "sync/sync_commands.hpp"

#include "commands/command_table.hpp"

namespace quillpad::sync {

namespace {

// lastError stays until a cycle goes through; lastSyncAt is when the last
// cycle ended, well or not (null before the first).
commands::Json sync_status(SyncContext& ctx) {
    const auto settings = ctx.config.lock()->sync;
    const auto outcome = ctx.outcome();
    return {{"enabled", settings.enabled},
            {"dir", settings.dir},
            {"deviceId", device_id(ctx.db)},
            {"deviceName", ctx.device_name()},
            {"lastResult", nullptr},
            {"lastError", outcome.error ? commands::Json(*outcome.error) : commands::Json(nullptr)},
            {"lastSyncAt", outcome.at ? commands::Json(outcome.at) : commands::Json(nullptr)}};
}

}  // namespace

void register_sync_commands(commands::CommandTable& table, SyncContext& ctx) {
    table.add({"sync_now_cmd", {}, [&ctx](const nlohmann::json&) { return sync_now(ctx); }});
    table.add({"sync_status_cmd", {}, [&ctx](const nlohmann::json&) { return sync_status(ctx); }});
}

}  // namespace quillpad::sync
