#pragma once
// The settings commands and what they tell the rest of the program.
#include <filesystem>
#include <functional>
#include <string>

#include "base/locked.hpp"
#include "config/config.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::config {

// The live configuration, reached only under its lock.
using SharedConfig = base::Locked<AppConfig>;

// Told after a section is stored (the hotkey: before, since a hotkey that
// cannot be registered is not stored); none is called with the config lock held.
class ConfigEvents {
public:
    virtual ~ConfigEvents() = default;
    // Makes `next` the active hotkey. Throws commands::AppError with the
    // reason, `previous` staying active, when it cannot be registered.
    virtual void apply_hotkey(const std::string& next, const std::string& previous) = 0;
    virtual void autostart_changed(bool enabled) = 0;
    virtual void general_saved() = 0;
    virtual void sync_saved() = 0;
};

struct ConfigContext {
    SharedConfig& config;
    ConfigEvents& events;
    // Where config.json is; resolved afresh each time it is needed.
    std::function<std::filesystem::path()> data_dir;
};

// get_config_cmd, the three save commands and get_app_info_cmd.
void register_config_commands(commands::CommandTable& table, ConfigContext& ctx);

}  // namespace quillpad::config
