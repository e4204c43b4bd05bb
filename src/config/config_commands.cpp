#include "config/config_commands.hpp"

#include <system_error>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "config/config_file.hpp"
#include "platform/posix/data_folder.hpp"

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

// Writes `next` to config.json and only then makes it the live configuration.
void store(ConfigContext& ctx, const AppConfig& next) {
    try {
        save_config(ctx.data_dir(), next);
    } catch (const std::system_error& e) {
        throw AppError::io(e.code());
    }
    *ctx.config.lock() = next;
}

AppConfig current(ConfigContext& ctx) { return *ctx.config.lock(); }

Json save_general_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const GeneralConfig general = read_section(args.at("general"), parse_general);
    AppConfig next = current(ctx);
    const bool hotkey_changed = next.general.hotkey != general.hotkey;
    const bool autostart_changed = next.general.auto_start != general.auto_start;
    next.general = general;
    store(ctx, next);
    if (hotkey_changed) ctx.events.hotkey_changed();
    if (autostart_changed) ctx.events.autostart_changed(general.auto_start);
    ctx.events.general_saved();
    return nullptr;
}

Json save_templates_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const TemplatesConfig templates = read_section(args.at("templates"), parse_templates);
    AppConfig next = current(ctx);
    next.templates.dir = templates.dir;
    store(ctx, next);
    return nullptr;
}

Json save_sync_config_cmd(ConfigContext& ctx, const nlohmann::json& args) {
    const SyncConfig sync = read_section(args.at("sync"), parse_sync);
    AppConfig next = current(ctx);
    next.sync = sync;
    store(ctx, next);
    ctx.events.sync_saved();
    return nullptr;
}

Json get_app_info_cmd(ConfigContext& ctx, const nlohmann::json&) {
    Json info;
    info["version"] = QUILLPAD_VERSION;
    info["portable"] = platform::is_portable();
    info["configDir"] = ctx.data_dir().string();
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
