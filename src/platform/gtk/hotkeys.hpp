#pragma once
// Global shortcuts through our own X11 key grabs on the root window. Main
// thread only. A grab covers every state of the lock keys (Caps, Num, Scroll
// Lock), and a held shortcut fires once: the key's auto-repeat is not a press.
#include <gdk/gdk.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace quillpad::platform::gtk {

// "Ctrl+Alt+N" -> "<Control><Alt>N"; throws ShortcutParseError with a
// Chinese complaint when the text is no valid shortcut (an unknown key or
// modifier, no key after the modifiers, a key without any modifier).
std::string to_gtk_accelerator(const std::string& shortcut);

class Hotkeys {
public:
    Hotkeys() = default;
    Hotkeys(const Hotkeys&) = delete;
    Hotkeys& operator=(const Hotkeys&) = delete;

    // Throws ShortcutParseError for an unreadable text and ShellError when
    // the shortcut cannot be grabbed (another program holds it); a shortcut
    // bound already is replaced.
    void bind(const std::string& shortcut, std::function<void()> on_press);
    void unbind_all();

    struct Binding {
        std::function<void()> on_press;
        bool held = false;  // pressed and not yet released: repeats are ignored
    };
    // (keycode, modifier mask without the lock keys)
    using Key = std::pair<unsigned, unsigned>;

private:
    void start_listening();

    bool listening_ = false;
    std::map<Key, Binding> bound_;
};

}  // namespace quillpad::platform::gtk
