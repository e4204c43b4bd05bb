#pragma once
// The one shared state record. Lock order where two are held: db, then
// config, then vault_key. None is held across a window request or a wait.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/locked.hpp"
#include "app/sync_signal.hpp"
#include "config/config.hpp"
#include "notes/database.hpp"

namespace quillpad::app {

using VaultKey = std::array<uint8_t, 32>;

struct AppState {
    AppState(std::unique_ptr<notes::Database> database, config::AppConfig configuration)
        : db(std::move(database)), config(std::move(configuration)) {}

    Locked<std::unique_ptr<notes::Database>> db;
    Locked<config::AppConfig> config;
    Locked<std::optional<VaultKey>> vault_key;
    Locked<std::shared_ptr<SyncSignal>> sync_signal;
};

}  // namespace quillpad::app
