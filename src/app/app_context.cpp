#include "app/app_context.hpp"

#include "config/device_name.hpp"
#include "notes/repository.hpp"
#include "platform/posix/data_folder.hpp"
#include "windows/pending_rects.hpp"

namespace quillpad::app {

AppContext::AppContext(platform::Shell& s, std::unique_ptr<AppState> st)
    : shell(s),
      state(std::move(st)),
      pending_rects(std::make_unique<windows::PendingRects>()),
      now(notes::now_millis),
      data_dir([] { return platform::resolve_data_folder(); }) {}

AppContext::~AppContext() = default;

void AppContext::publish(const std::string& event, const nlohmann::ordered_json& payload) {
    try {
        shell.emit_all(event, payload);
    } catch (...) {
        // Pages re-read on their next event; a lost one is not worth failing the change.
    }
}

void AppContext::wake_sync() {
    std::shared_ptr<SyncSignal> signal = *state->sync_signal.lock();
    if (signal) signal->raise();
}

std::string AppContext::device_name() {
    const std::string configured = state->config.lock()->general.device_name;
    return config::device_name(configured);
}

}  // namespace quillpad::app
