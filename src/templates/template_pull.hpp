#pragma once
// Template distribution: every template file of the administrator's folder
// becomes a read-only note, found again by its source "template:" + name,
// so a later pull refreshes the same note. Pulls run only when asked.
#include <functional>
#include <string>

#include "config/config_commands.hpp"
#include "windows/window_context.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::templates {

struct TemplatesContext {
    config::SharedConfig& config;
    windows::WindowContext& windows;
    // Pages re-read a refreshed note.
    std::function<void(const std::string& id)> changed;
};

struct PullCounts {
    int created = 0;
    int updated = 0;
};

// Throws commands::AppError: the folder is not set or cannot be listed, or
// the database failed (what was applied before stays).
PullCounts pull_templates(TemplatesContext& ctx);

// templates_pull_cmd and templates_status_cmd.
void register_template_commands(commands::CommandTable& table, TemplatesContext& ctx);

}  // namespace quillpad::templates
