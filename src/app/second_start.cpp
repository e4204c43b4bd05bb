/*
 * Answers a repeated launch: the shortcut is renewed first, and as its registration errors are
 * only logged, the note still follows.
 */
#include "app/second_start.hpp"

#include "app/app_context.hpp"
#include "app/hotkey.hpp"
#include "logging/best_effort.hpp"
#include "notes/note_store.hpp"

namespace quillpad::app {

void on_second_start(AppContext& ctx) {
    register_hotkey(ctx);
    logging::best_effort("single_instance", "create a note for a second start",
                         [&] { notes::create_note(ctx.notes, {}); });
}

}  // namespace quillpad::app
