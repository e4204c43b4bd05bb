#include "platform/gtk/autostart.hpp"

#include <glib.h>

#include <system_error>

#include "platform/gtk/g_handles.hpp"
#include "platform/shell.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kEntryGroup = G_KEY_FILE_DESKTOP_GROUP;

[[noreturn]] void fail(const char* what, const ErrorPtr& error) {
    throw ShellError(std::string(what) + ": " + (error ? error->message : "unknown"));
}

// Desktop entries quote Exec arguments with double quotes.
std::string quoted_exec(const std::filesystem::path& executable) {
    std::string quoted = "\"";
    for (char c : executable.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::filesystem::path autostart_entry_path() {
    return std::filesystem::path(g_get_user_config_dir()) / "autostart" /
           "com.vexmora.quillpad.desktop";
}

void enable_autostart(const std::filesystem::path& executable) {
    const auto path = autostart_entry_path();
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const KeyFile entry(g_key_file_new());
    g_key_file_set_string(entry.get(), kEntryGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, "Application");
    g_key_file_set_string(entry.get(), kEntryGroup, G_KEY_FILE_DESKTOP_KEY_NAME, "Tacklo Quillpad");
    g_key_file_set_string(entry.get(), kEntryGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          quoted_exec(executable).c_str());
    g_key_file_set_boolean(entry.get(), kEntryGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(entry.get(), kEntryGroup, "X-GNOME-Autostart-enabled", TRUE);
    GError* error = nullptr;
    const gboolean saved = g_key_file_save_to_file(entry.get(), path.c_str(), &error);
    if (!saved) fail("无法写入自启动项", ErrorPtr(error));
}

void disable_autostart() {
    std::error_code error;
    std::filesystem::remove(autostart_entry_path(), error);
    if (error) throw ShellError("无法删除自启动项: " + error.message());
}

bool autostart_entry_active() {
    const auto path = autostart_entry_path();
    if (!std::filesystem::exists(path)) return false;
    const KeyFile entry(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_file(entry.get(), path.c_str(), G_KEY_FILE_NONE, &error))
        fail("无法读取自启动项", ErrorPtr(error));
    return !g_key_file_get_boolean(entry.get(), kEntryGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
}

}  // namespace quillpad::platform::gtk
