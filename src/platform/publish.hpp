#pragma once
#include <string>

#include "platform/shell.hpp"

namespace quillpad::platform {

// Sends an event to every page. Pages re-read on their next event, so a
// lost one is logged, not raised.
void publish(Shell& shell, const std::string& event, const nlohmann::ordered_json& payload);

}  // namespace quillpad::platform
