#include "platform/publish.hpp"

#include "logging/best_effort.hpp"

namespace quillpad::platform {

void publish(Shell& shell, const std::string& event, const nlohmann::ordered_json& payload) {
    logging::best_effort("app", "publish " + event, [&] { shell.emit_all(event, payload); });
}

}  // namespace quillpad::platform
