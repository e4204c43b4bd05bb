#include "app/app_context.hpp"

#include "app/hotkey.hpp"
#include "config/device_name.hpp"
#include "logging/best_effort.hpp"
#include "notes/repository.hpp"
#include "platform/publish.hpp"
#include "sync/key_salt.hpp"
#include "windows/note_pictures.hpp"
#include "windows/note_sleep.hpp"
#include "windows/note_windows.hpp"
#include "windows/window_commands.hpp"

namespace quillpad::app {

namespace {

notes::NewNoteDefaults new_note_defaults(config::SharedConfig& config) {
    const auto general = config.lock()->general;
    return {general.default_color, general.default_font_size, general.default_opacity,
            general.new_note_on_top};
}

}  // namespace

AppContext::AppContext(platform::Shell& s, std::unique_ptr<AppState> st,
                       std::function<std::filesystem::path()> data_dir)
    : shell(s),
      state(std::move(st)),
      encrypted_notes(state->db, state->vault_key),
      notes{state->db,
            *this,
            encrypted_notes,
            [this] { return new_note_defaults(state->config); },
            [this] { return device_name(); },
            notes::now_millis},
      windows(s, notes),
      reminders(windows, [this](const std::string& id) { changed(id); }),
      settings{state->config, *this, std::move(data_dir)},
      vault(notes, state->vault_key, *this),
      sync(state->db, encrypted_notes, state->config, *this, [this] { return device_name(); },
           [this] { return notes.now(); }),
      templates{state->config, windows, [this](const std::string& id) { windows.note_changed(id); }} {}

void AppContext::publish(const std::string& event, const nlohmann::ordered_json& payload) {
    platform::publish(shell, event, payload);
}

void AppContext::wake_sync() {
    std::shared_ptr<base::WakeSignal> signal = *state->sync_signal.lock();
    if (signal) signal->raise();
}

std::string AppContext::device_name() {
    const std::string configured = state->config.lock()->general.device_name;
    return config::device_name(configured);
}

void AppContext::created(const notes::Note& note) {
    wake_sync();
    windows::ensure_note_window(windows, note);
}

void AppContext::changed(const std::string& id) {
    wake_sync();
    windows::drop_picture(windows, id);
    windows::wake_note(windows, id);
    publish("note://changed", id);
}

void AppContext::content_saved(const std::string& id) { changed(id); }

void AppContext::meta_patched(const notes::Note& note) {
    windows::set_on_top_if_open(windows, note.id, note.pinned);
    windows::set_opacity_if_open(windows, note);
    changed(note.id);
}

void AppContext::deleted(const std::string& id) {
    windows::destroy_if_open(windows, id);
    reminders.wake.raise();  // its reminder may have been the next one due
    changed(id);
}

void AppContext::restored(const notes::Note& note) {
    changed(note.id);
    reminders.wake.raise();  // its reminder counts again
    windows::open_note(windows, note.id);
}

void AppContext::groups_changed(const std::string& group_id) {
    windows::wake_all_notes(windows);  // group chips show the names
    publish("groups://changed", group_id);
}

void AppContext::apply_hotkey(const std::string& next, const std::string& previous) {
    app::apply_hotkey(*this, next, previous);
}

void AppContext::autostart_changed(bool enabled) {
    logging::best_effort("app", "set autostart", [&] { shell.set_autostart(enabled); });
}

void AppContext::general_saved() {
    windows::wake_all_notes(windows);
    publish("config://changed", true);
}

void AppContext::sync_saved() { wake_sync(); }

void AppContext::vault_changed(bool unlocked) {
    windows::wake_all_notes(windows);
    publish("vault://changed", unlocked);
}

void AppContext::notes_rekeyed(const std::vector<std::string>& ids) {
    logging::best_effort("sync", "mark re-encrypted notes for the folder", [&] { sync::push_again(sync, ids); });
    wake_sync();
}

void AppContext::catch_up() {
    if (!sync::configured_folder(sync)) return;
    logging::best_effort("sync", "pull before a password change", [&] {
        std::lock_guard turn(sync.cycle);
        sync::pull(sync);
    });
}

std::optional<std::string> AppContext::shared_salt(const std::string& proposal) {
    return sync::agree_key_salt(sync, proposal);
}

void AppContext::note_arrived(const notes::Note& note) {
    logging::best_effort("sync", "open the window of " + note.id,
                         [&] { windows::ensure_note_window(windows, note); });
    if (note.remind_at) reminders.wake.raise();
}

// Mirrors what a local change does, without waking the sync worker again.
void AppContext::note_replaced(const notes::Note& before, const notes::Note& after) {
    if (after.deleted) {
        windows::destroy_if_open(windows, after.id);
    } else {
        if (before.deleted) note_arrived(after);
        if (before.pinned != after.pinned) windows::set_on_top_if_open(windows, after.id, after.pinned);
        if (windows::window_opacity(before) != windows::window_opacity(after))
            windows::set_opacity_if_open(windows, after);
    }
    if (before.remind_at != after.remind_at || before.remind_fired != after.remind_fired ||
        before.deleted != after.deleted)
        reminders.wake.raise();
    windows::drop_picture(windows, after.id);
    if (!after.deleted) windows::wake_note(windows, after.id);
    publish("note://changed", after.id);
}

void AppContext::status(const nlohmann::ordered_json& payload) { publish("sync://status", payload); }

}  // namespace quillpad::app
