#include "app/hotkey.hpp"

#include "app/app_context.hpp"
#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "logging/logging.hpp"
#include "notes/note_store.hpp"
#include "text/unicode_space.hpp"

namespace quillpad::app {

namespace {

// Unregisters every shortcut, then registers `shortcut` (trimmed; empty:
// none). Throws what the shell throws.
void bind_hotkey(AppContext& ctx, const std::string& shortcut) {
    logging::best_effort("shortcuts", "unregister hotkeys", [&] { ctx.shell.unregister_all_hotkeys(); });
    const std::string trimmed(text::trim(shortcut));
    if (trimmed.empty()) return;
    ctx.shell.register_hotkey(trimmed, [&ctx] {
        logging::best_effort("shortcuts", "create a note from the hotkey",
                             [&] { notes::create_note(ctx.notes, {}); });
    });
}

}  // namespace

void register_hotkey(AppContext& ctx) {
    const std::string configured = ctx.state->config.lock()->general.hotkey;
    auto log = logging::logger("shortcuts");
    try {
        bind_hotkey(ctx, configured);
    } catch (const platform::ShortcutParseError& e) {
        log->warn("快捷键格式无效 {}: {}", configured, e.what());
    } catch (const std::exception& e) {
        log->warn("注册全局快捷键失败 {}: {}", configured, e.what());
    }
}

void apply_hotkey(AppContext& ctx, const std::string& next, const std::string& previous) {
    std::string reason;
    try {
        bind_hotkey(ctx, next);
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    logging::logger("shortcuts")->warn("快捷键 {} 未生效: {}", next, reason);
    try {
        bind_hotkey(ctx, previous);
    } catch (const std::exception& e) {
        logging::logger("shortcuts")->warn("原快捷键 {} 也无法恢复: {}", previous, e.what());
    }
    const std::string kept(text::trim(previous));
    throw commands::AppError::other("快捷键未生效（" + reason + "），" +
                                    (kept.empty() ? std::string("仍为禁用") : "仍使用 " + kept));
}

}  // namespace quillpad::app
