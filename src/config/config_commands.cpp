#include "config/config_commands.hpp"

#include <functional>
#include <system_error>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "config/config_file.hpp"
#include "platform/os/data_folder.hpp"
#include "platform/os/files.hpp"

namespace quillpad::config {

using commands::AppError;
using commands::ArgType;
using commands::Json;

namespace {

template <class Parse>
auto read_section(const nlohmann::json& value, Parse parse) {
    try {
        return parse(value);
    } catch (const ConfigParseError& e) {
        throw commands::ArgumentError(e.what());
    }
}

// Read, change, write and replace under one hold of the config lock, so two
// saves from two windows each keep the other's section. Returns the
// configuration as it was before.
AppConfig update_config(ConfigContext& ctx, const std::function<void(AppConfig&)>& change) {
    auto live = ctx.config.lock();
    const AppConfig before = *live;
    AppConfig next = before;
    change(next);
    try {
        save_config(ctx.data_dir(), next);
    } catch (const std::system_error& e) {
        throw AppError::io(e.code());
    }
    *live = next;
    return before;
}

AppConfig current(ConfigContext& ctx) { return *ctx.config.lock(); }

void restore_hotkey(ConfigContext& ctx, const std::string& previous, const std::string& failed) {
    try {
        ctx.events.apply_hotkey(previous, failed);
    } catch (const AppError&) {
        // The save's own error is the one to tell.
    }
}

// A hotkey that does not work is never reported as saved: it is registered
// first, and put back when the file cannot be written.
Json save_general_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const GeneralConfig general = read_section(args.at("general"), parse_general);
    const std::string active = current(ctx).general.hotkey;
    const bool new_hotkey = active != general.hotkey;
    if (new_hotkey) ctx.events.apply_hotkey(general.hotkey, active);
    AppConfig before;
    try {
        before = update_config(ctx, [&](AppConfig& c) { c.general = general; });
    } catch (const AppError&) {
        if (new_hotkey) restore_hotkey(ctx, active, general.hotkey);
        throw;
    }
    if (before.general.auto_start != general.auto_start) ctx.events.autostart_changed(general.auto_start);
    ctx.events.general_saved();
    return nullptr;
}

Json save_templates_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const TemplatesConfig templates = read_section(args.at("templates"), parse_templates);
    update_config(ctx, [&](AppConfig& c) { c.templates.dir = templates.dir; });
    return nullptr;
}

Json save_sync_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const SyncConfig sync = read_section(args.at("sync"), parse_sync);
    update_config(ctx, [&](AppConfig& c) { c.sync = sync; });
    ctx.events.sync_saved();
    return nullptr;
}

Json get_app_info_cmd(ConfigContext& ctx, const nlohmann::json&) {
    Json info;
    info["version"] = QUILLPAD_VERSION;
    info["portable"] = platform::is_portable();
    info["configDir"] = platform::path_to_utf8(ctx.data_dir());
    return info;
}

template <class Parse>
auto section_check(Parse parse) {
    return [parse](const nlohmann::json& value) { read_section(value, parse); };
}

}  // namespace

void register_config_commands(commands::CommandTable& table, ConfigContext& ctx) {
    table.add({"get_config_cmd", {}, [&ctx](const nlohmann::json&) -> Json {
                   return to_json(current(ctx));
               }});
    table.add({"save_general_config_cmd",
               {{"general", ArgType::Object, false, section_check(parse_general)}},
               commands::bound_to(ctx, save_general_config_cmd)});
    table.add({"save_templates_config_cmd",
               {{"templates", ArgType::Object, false, section_check(parse_templates)}},
               commands::bound_to(ctx, save_templates_config_cmd)});
    table.add({"save_sync_config_cmd",
               {{"sync", ArgType::Object, false, section_check(parse_sync)}},
               commands::bound_to(ctx, save_sync_config_cmd)});
    table.add({"get_app_info_cmd", {}, commands::bound_to(ctx, get_app_info_cmd)});
}

}  // namespace quillpad::config
