#pragma once
// The running application: the shared state, the services built on it and
// how they are wired together. The one place that knows every layer.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app_state.hpp"
#include "commands/command_table.hpp"
#include "config/config_commands.hpp"
#include "notes/note_context.hpp"
#include "platform/shell.hpp"
#include "remind/remind_context.hpp"
#include "sync/sync_engine.hpp"
#include "templates/template_pull.hpp"
#include "vault/note_view.hpp"
#include "vault/vault.hpp"
#include "windows/window_context.hpp"

namespace quillpad::app {

class AppContext final : public notes::NoteEvents,
                         public config::ConfigEvents,
                         public vault::VaultEvents,
                         public sync::SyncEvents {
public:
    AppContext(platform::Shell& shell, std::unique_ptr<AppState> state,
               std::function<std::filesystem::path()> data_dir);

    platform::Shell& shell;
    std::unique_ptr<AppState> state;
    commands::CommandTable commands;
    vault::EncryptedNotes encrypted_notes;
    notes::NoteContext notes;
    windows::WindowContext windows;
    remind::RemindContext reminders;
    config::ConfigContext settings;
    vault::VaultContext vault;
    sync::SyncContext sync;
    templates::TemplatesContext templates;

    // Sends an event to every page; a delivery failure is logged and dropped.
    void publish(const std::string& event, const nlohmann::ordered_json& payload);
    // Wakes the sync worker when one has registered.
    void wake_sync();
    // The name this computer stamps its changes with; takes the config lock.
    std::string device_name();

    // What follows a stored note change.
    void created(const notes::Note& note) override;
    void content_saved(const std::string& id) override;
    void meta_patched(const notes::Note& note) override;
    void deleted(const std::string& id) override;
    void restored(const notes::Note& note) override;
    void groups_changed(const std::string& group_id) override;

    // What follows a stored settings change.
    void apply_hotkey(const std::string& next, const std::string& previous) override;
    void autostart_changed(bool enabled) override;
    void general_saved() override;
    void sync_saved() override;

    // What follows a change of the vault.
    void vault_changed(bool unlocked) override;
    void notes_rekeyed(const std::vector<std::string>& ids) override;
    void catch_up() override;
    std::optional<std::string> shared_salt(const std::string& proposal) override;

    // What follows a pull.
    void note_arrived(const notes::Note& note) override;
    void note_replaced(const notes::Note& before, const notes::Note& after) override;
    void status(const nlohmann::ordered_json& payload) override;

private:
    // Pages re-read the note; the sync worker pushes it.
    void changed(const std::string& id);
};

}  // namespace quillpad::app
