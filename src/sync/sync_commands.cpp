#include "sync/sync_commands.hpp"

#include "commands/command_table.hpp"

namespace quillpad::sync {

namespace {

commands::Json sync_status(SyncContext& ctx) {
    const auto settings = ctx.config.lock()->sync;
    return {{"enabled", settings.enabled},
            {"dir", settings.dir},
            {"deviceId", device_id(ctx.db)},
            {"deviceName", ctx.device_name()},
            {"lastResult", nullptr}};
}

}  // namespace

void register_sync_commands(commands::CommandTable& table, SyncContext& ctx) {
    table.add({"sync_now_cmd", {}, [&ctx](const nlohmann::json&) { return sync_now(ctx); }});
    table.add({"sync_status_cmd", {}, [&ctx](const nlohmann::json&) { return sync_status(ctx); }});
}

}  // namespace quillpad::sync
