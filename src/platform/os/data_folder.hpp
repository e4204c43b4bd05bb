#pragma once
// Where the program keeps its files: "data" beside the executable when a
// regular file "quillpad.portable" is there, else the per-user folder the
// system has for program settings (XDG config home; RoamingAppData on Windows).
#include <filesystem>
#include <optional>

namespace quillpad::platform {

inline constexpr const char* kAppIdentifier = "com.vexmora.quillpad";
inline constexpr const char* kPortableMarker = "quillpad.portable";

// True when `exe_dir` holds a regular file (not a folder) named quillpad.portable.
bool has_portable_marker(const std::filesystem::path& exe_dir);

// The executable's folder in portable mode, else nothing. Tested once per
// process and kept.
const std::optional<std::filesystem::path>& portable_exe_dir();
bool is_portable();

// The per-user settings folder joined with the application identifier;
// nothing when the system gives no such folder.
std::optional<std::filesystem::path> installed_data_folder();
#ifndef _WIN32
// $XDG_CONFIG_HOME (when absolute) or $HOME/.config, joined with the
// application identifier. Nothing when neither variable gives a folder.
std::optional<std::filesystem::path> installed_data_folder(const char* xdg_config_home, const char* home);
#endif

// The data folder for the given mode, created private if missing (failure
// ignored).
// Throws std::runtime_error("failed to resolve config dir").
std::filesystem::path resolve_data_folder(const std::optional<std::filesystem::path>& portable_dir);
// The same for this process.
std::filesystem::path resolve_data_folder();

// <exe dir>/data/webview, created with its parents; nothing in installed
// mode or when it cannot be created.
std::optional<std::filesystem::path> portable_webview_dir(const std::optional<std::filesystem::path>& portable_dir);
std::optional<std::filesystem::path> portable_webview_dir();

}  // namespace quillpad::platform
