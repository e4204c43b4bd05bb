#pragma once
// The pages' calls over chrome.webview and what goes back to them. A page
// posts a JSON text {channel, id, body}: `channel` names the WebKit message
// handler the call would go to there ("quillpad" for commands,
// "quillpadWindow" for window operations) and `body` is the text that
// handler would get. Answers and events come back as JSON objects:
// {kind:"reply", id, ok, value | error} and {kind:"event", name, payload}.
// See docs/bridge.md.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/win32/shell_window.hpp"

namespace quillpad::platform::win32 {

void attach_page_bridge(ShellWindow& w);

// The message an answer or an event travels in (JSON text).
std::string reply_message(const nlohmann::json& id, bool ok, const std::optional<std::string>& text);
std::string event_message(const std::string& name, const std::string& payload_json);

// Posts `message_json` to the window's page; nothing while it has none.
void post_to_page(ShellWindow& w, const std::string& message_json);

}  // namespace quillpad::platform::win32
