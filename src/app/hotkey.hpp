#pragma once

namespace quillpad::app {
class AppContext;

// Unregisters every shortcut, then registers the configured one (trimmed)
// to create a note. Never fails: problems are WARN lines.
void register_hotkey(AppContext& ctx);

}  // namespace quillpad::app
