#pragma once
#include <string>

namespace quillpad::app {
class AppContext;

// Unregisters every shortcut, then registers the configured one (trimmed)
// to create a note. Never fails: problems are WARN lines.
void register_hotkey(AppContext& ctx);

// Makes `next` the hotkey. When it cannot be registered, `previous` is
// registered again and commands::AppError tells why, in Chinese.
void apply_hotkey(AppContext& ctx, const std::string& next, const std::string& previous);

}  // namespace quillpad::app
