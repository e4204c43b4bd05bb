#pragma once
// What every command, callback and worker reaches the application through.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app_state.hpp"
#include "commands/command_table.hpp"
#include "platform/shell.hpp"

namespace quillpad::windows {
class PendingRects;
}

namespace quillpad::app {

struct AppContext {
    AppContext(platform::Shell& shell, std::unique_ptr<AppState> state);
    ~AppContext();

    platform::Shell& shell;
    std::unique_ptr<AppState> state;
    commands::CommandTable commands;
    std::unique_ptr<windows::PendingRects> pending_rects;

    // Replaceable in tests.
    std::function<int64_t()> now;
    std::function<std::filesystem::path()> data_dir;

    // Sends an event to every page; a delivery failure is dropped.
    void publish(const std::string& event, const nlohmann::ordered_json& payload);
    void note_changed(const std::string& id) { publish("note://changed", id); }
    // Wakes the sync worker when one has registered.
    void wake_sync();
    // The name this computer stamps its changes with; takes the config lock.
    std::string device_name();
};

}  // namespace quillpad::app
