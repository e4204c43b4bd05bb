#pragma once
// The shared state, each part behind its own lock and defined by the layer
// that owns it. Lock order where two are held: db, then config, then
// vault_key (the vault's own password lock, taken only by unlock and
// set-password, comes before db). None is held across a window request or
// a wait.
#include <memory>

#include "base/wake_signal.hpp"
#include "base/locked.hpp"
#include "config/config_commands.hpp"
#include "notes/note_context.hpp"
#include "vault/note_view.hpp"

namespace quillpad::app {

struct AppState {
    AppState(std::unique_ptr<notes::Database> database, config::AppConfig configuration)
        : db(std::move(database)), config(std::move(configuration)) {}

    notes::NoteDb db;
    config::SharedConfig config;
    vault::KeySlot vault_key;
    base::Locked<std::shared_ptr<base::WakeSignal>> sync_signal;
};

}  // namespace quillpad::app
