#pragma once
// Global shortcuts through keybinder (X11 key grabs). Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quillpad::platform::gtk {

// "Ctrl+Alt+N" -> "<Control><Alt>N"; throws ShellError with the parser's
// complaint when the text is no valid shortcut.
std::string to_gtk_accelerator(const std::string& shortcut);

class Hotkeys {
public:
    void bind(const std::string& shortcut, std::function<void()> on_press);
    void unbind_all();

private:
    bool initialised_ = false;
    // Keyed by accelerator; the callback's address is handed to keybinder.
    std::map<std::string, std::unique_ptr<std::function<void()>>> bound_;
};

}  // namespace quillpad::platform::gtk
