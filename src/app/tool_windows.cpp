#include "app/tool_windows.hpp"

#include "logging/best_effort.hpp"

namespace quillpad::app {

void open_single_window(platform::Shell& shell, const platform::WindowOptions& options) {
    const std::string& label = options.label;
    logging::best_effort("app", "open the " + label + " window", [&] {
        if (!shell.has_window(label)) {
            shell.create_window(options);
            return;
        }
        for (auto request : {&platform::Shell::unminimize, &platform::Shell::show,
                             &platform::Shell::set_focus}) {
            logging::best_effort("app", "bring the " + label + " window forward",
                                 [&] { (shell.*request)(label); });
        }
    });
}

namespace {

struct ToolWindow {
    const char* label;
    const char* url;
    const char* title;
    int width, height, min_width, min_height;
};

void open_tool_window(platform::Shell& shell, const ToolWindow& w) {
    platform::WindowOptions o;
    o.label = w.label;
    o.url = w.url;
    o.title = w.title;
    o.width = w.width;
    o.height = w.height;
    o.min_width = w.min_width;
    o.min_height = w.min_height;
    o.centered = true;
    // Shown by its page once drawn, as notes are: no white frame before the dark page.
    o.visible = false;
    open_single_window(shell, o);
}

}  // namespace

void open_settings_window(platform::Shell& shell) {
    open_tool_window(shell, {"settings", "index.html#settings", "Tacklo 设置", 720, 540, 640, 480});
}

void open_notes_list_window(platform::Shell& shell) {
    open_tool_window(shell, {"notes-list", "index.html#list", "所有便签", 520, 640, 420, 480});
}

void register_notes_list_command(commands::CommandTable& table, platform::Shell& shell) {
    table.add({"open_notes_list_cmd", {}, [&shell](const nlohmann::json&) -> commands::Json {
                   open_notes_list_window(shell);
                   return nullptr;
               }});
}

}  // namespace quillpad::app
