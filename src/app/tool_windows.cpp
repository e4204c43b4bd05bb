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

void open_notes_list_window(platform::Shell& shell) {
    platform::WindowOptions o;
    o.label = "notes-list";
    o.url = "index.html#list";
    o.title = "所有便签";
    o.width = 520;
    o.height = 640;
    o.min_width = 420;
    o.min_height = 480;
    o.centered = true;
    open_single_window(shell, o);
}

void register_notes_list_command(commands::CommandTable& table, platform::Shell& shell) {
    table.add({"open_notes_list_cmd", {}, [&shell](const nlohmann::json&) -> commands::Json {
                   open_notes_list_window(shell);
                   return nullptr;
               }});
}

}  // namespace quillpad::app
