#include "app/hotkey.hpp"

#include "app/app_context.hpp"
#include "logging/best_effort.hpp"
#include "logging/logging.hpp"
#include "notes/note_store.hpp"
#include "text/unicode_space.hpp"

namespace quillpad::app {

void register_hotkey(AppContext& ctx) {
    const std::string configured = ctx.state->config.lock()->general.hotkey;
    logging::best_effort("shortcuts", "unregister hotkeys", [&] { ctx.shell.unregister_all_hotkeys(); });
    const std::string shortcut(text::trim(configured));
    if (shortcut.empty()) return;
    auto log = logging::logger("shortcuts");
    try {
        ctx.shell.register_hotkey(shortcut, [&ctx] {
            logging::best_effort("shortcuts", "create a note from the hotkey",
                                 [&] { notes::create_note(ctx.notes, {}); });
        });
    } catch (const platform::ShortcutParseError& e) {
        log->warn("快捷键格式无效 {}: {}", configured, e.what());
    } catch (const std::exception& e) {
        log->warn("注册全局快捷键失败 {}: {}", configured, e.what());
    }
}

}  // namespace quillpad::app
