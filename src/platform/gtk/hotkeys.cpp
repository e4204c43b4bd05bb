#include "platform/gtk/hotkeys.hpp"

// Before Xlib, whose macros (FocusIn, FocusOut) would rename its enumerators.
#include "platform/shell.hpp"
#include "platform/shortcut_text.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace quillpad::platform::gtk {
namespace {

constexpr unsigned kShortcutModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Modifier names in GTK's accelerator notation.
const char* gtk_modifier(ShortcutModifier modifier) {
    switch (modifier) {
        case ShortcutModifier::Control: return "<Control>";
        case ShortcutModifier::Alt: return "<Alt>";
        case ShortcutModifier::Shift: return "<Shift>";
        case ShortcutModifier::Super: return "<Super>";
    }
    return "";
}

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The modifier bit a lock key sits on, 0 when the keyboard has none.
unsigned mask_of(Display* display, KeySym lock_key) {
    const KeyCode code = XKeysymToKeycode(display, lock_key);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == code) mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock keys, so the shortcut works whatever their state.
std::vector<unsigned> lock_variants(Display* display) {
    std::vector<unsigned> variants{0};
    for (const unsigned lock : {unsigned(LockMask), mask_of(display, XK_Num_Lock), mask_of(display, XK_Scroll_Lock)}) {
        if (lock == 0 || std::ranges::find(variants, lock) != variants.end()) continue;
        const auto before = variants;
        for (const unsigned v : before) variants.push_back(v | lock);
    }
    return variants;
}

void ungrab(Display* display, const Hotkeys::Key& key) {
    const Window root = DefaultRootWindow(display);
    for (const unsigned variant : lock_variants(display))
        XUngrabKey(display, static_cast<int>(key.first), key.second | variant, root);
}

// The key and modifiers the accelerator names, as the X server sees them.
Hotkeys::Key x_key_of(const std::string& shortcut) {
    guint keyval = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(to_gtk_accelerator(shortcut).c_str(), &keyval, &mods);
    gdk_keymap_map_virtual_modifiers(gdk_keymap_get_for_display(gdk_display_get_default()), &mods);
    const KeyCode code = XKeysymToKeycode(x_display(), keyval);
    if (code == 0) throw_unreadable(shortcut, "键盘上没有这个按键");
    return {code, static_cast<unsigned>(mods) & kShortcutModifiers};
}

// An X key release followed at once by a press of the same key at the same
// time is the key's auto-repeat, for servers that cannot report it as such.
bool is_repeat(Display* display, const XKeyEvent& release) {
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto& bound = *static_cast<std::map<Hotkeys::Key, Hotkeys::Binding>*>(data);
    const auto& event = *static_cast<XEvent*>(native);
    if (event.type != KeyPress && event.type != KeyRelease) return GDK_FILTER_CONTINUE;
    const auto found = std::ranges::find_if(bound, [&](const auto& entry) {
        return entry.first.first == event.xkey.keycode &&
               (event.type == KeyRelease || entry.first.second == (event.xkey.state & kShortcutModifiers));
    });
    if (found == bound.end()) return GDK_FILTER_CONTINUE;
    Hotkeys::Binding& binding = found->second;
    if (event.type == KeyRelease) {
        if (!is_repeat(event.xkey.display, event.xkey)) binding.held = false;
    } else if (!binding.held) {
        binding.held = true;
        auto on_press = binding.on_press;  // the handler may rebind and so free this binding
        on_press();
    }
    return GDK_FILTER_REMOVE;
}

}  // namespace

std::string to_gtk_accelerator(const std::string& shortcut) {
    const ShortcutText split = split_shortcut(shortcut);
    std::string accelerator;
    for (const ShortcutModifier modifier : split.modifiers) accelerator += gtk_modifier(modifier);
    accelerator += split.key;

    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
    if (key == 0) throw_unreadable(shortcut, "未知按键 " + split.key);
    return accelerator;
}

void Hotkeys::start_listening() {
    if (listening_) return;
    // Held keys then repeat as presses alone, without a release between.
    XkbSetDetectableAutoRepeat(x_display(), True, nullptr);
    gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, &bound_);
    listening_ = true;
}

void Hotkeys::bind(const std::string& shortcut, std::function<void()> on_press) {
    const Key key = x_key_of(shortcut);
    start_listening();
    Display* display = x_display();
    if (bound_.contains(key)) {
        ungrab(display, key);
        bound_.erase(key);
    }
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    for (const unsigned variant : lock_variants(display))
        XGrabKey(display, static_cast<int>(key.first), key.second | variant, DefaultRootWindow(display), False,
                 GrabModeAsync, GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
        ungrab(display, key);  // the variants that were granted
        throw ShellError("快捷键 " + trim_shortcut(shortcut) + " 已被其他程序占用");
    }
    bound_[key] = Binding{std::move(on_press), false};
}

void Hotkeys::unbind_all() {
    if (bound_.empty()) return;
    Display* display = x_display();
    for (const auto& [key, binding] : bound_) ungrab(display, key);
    XFlush(display);
    bound_.clear();
}

}  // namespace quillpad::platform::gtk
