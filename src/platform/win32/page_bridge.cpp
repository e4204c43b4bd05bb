#include "platform/win32/page_bridge.hpp"

#include <system_error>

#include "platform/command_call.hpp"
#include "platform/os/win32/wide.hpp"
#include "platform/win32/asset_server.hpp"
#include "platform/win32/shell_state.hpp"
#include "platform/win32/url_opener.hpp"
#include "platform/win32/window_actions.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr const char* kCommandChannel = "quillpad";
constexpr const char* kWindowChannel = "quillpadWindow";

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Answers one call of a window's page, if the window is still there.
void answer(ShellState& shell, const std::string& label, const nlohmann::json& id, bool ok,
            const std::optional<std::string>& text) {
    if (ShellWindow* w = shell.find(label)) post_to_page(*w, reply_message(id, ok, text));
}

void run_command(ShellWindow& w, const nlohmann::json& id, const std::string& body) {
    ShellState& shell = *w.shell;
    auto run_and_answer = [&shell, label = w.label, id, body] {
        const CommandReply reply = run_command_call(shell.command_handler, body);
        const std::string text = reply.ok ? json_text(reply.value) : reply.error;
        shell.main_thread.post([&shell, label, id, ok = reply.ok, text] {
            --shell.calls_in_flight;
            answer(shell, label, id, ok, text);
        });
    };
    ++shell.calls_in_flight;
    try {
        shell.command_calls.submit(w.label, std::move(run_and_answer));
    } catch (const std::system_error&) {
        --shell.calls_in_flight;
        answer(shell, w.label, id, false, "命令线程无法启动");
    }
}

// Deferred so that the page gets its answer before its window goes away.
void destroy_later(ShellState& shell, const std::string& label) {
    shell.main_thread.post([&shell, label] {
        if (ShellWindow* w = shell.find(label)) DestroyWindow(w->hwnd);
    });
}

std::optional<std::string> truth(bool value) { return std::string(value ? "true" : "false"); }

// The answer's text, nothing for an undefined answer; throws ShellError for
// an unknown operation.
std::optional<std::string> window_operation(ShellWindow& w, const std::string& op, const nlohmann::json& value) {
    if (op == "isComposited") return truth(screen_is_composited());
    if (op == "pointerInside") return truth(pointer_inside(w));
    if (op == "show") show_window(w);
    else if (op == "hide") hide_window(w);
    else if (op == "close") PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
    else if (op == "destroy") destroy_later(*w.shell, w.label);
    else if (op == "setFocus") focus_window(w);
    else if (op == "setAlwaysOnTop") set_topmost(w, value.is_boolean() && value.get<bool>());
    else if (op == "startDrag") begin_drag(w);
    else if (op == "openUrl" && value.is_string()) open_web_address(value.get<std::string>());
    else throw ShellError("未知的窗口操作: " + op);
    return std::nullopt;
}

void run_window_operation(ShellWindow& w, const nlohmann::json& id, const std::string& body) {
    const auto message = nlohmann::json::parse(body, nullptr, false);
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string())
        return post_to_page(w, reply_message(id, false, "窗口操作格式错误"));
    try {
        const auto text = window_operation(w, message["op"].get<std::string>(), message.value("value", nlohmann::json()));
        post_to_page(w, reply_message(id, true, text));
    } catch (const ShellError& error) {
        post_to_page(w, reply_message(id, false, std::string(error.what())));
    }
}

void on_message(ShellWindow& w, ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoString source, text;
    args->get_Source(source.put());
    if (FAILED(args->TryGetWebMessageAsString(text.put()))) return;  // not one of ours
    const auto envelope = nlohmann::json::parse(narrow(text.text()), nullptr, false);
    if (!envelope.is_object() || !envelope.contains("id")) return;  // nowhere to answer
    const nlohmann::json id = envelope["id"];
    if (!is_app_address(source.text())) return post_to_page(w, reply_message(id, false, "来源页面不受信任"));
    const std::string channel = envelope.value("channel", "");
    const auto body = envelope.find("body");
    const std::string body_text = body != envelope.end() && body->is_string() ? body->get<std::string>() : "";
    if (channel == kCommandChannel) return run_command(w, id, body_text);
    if (channel == kWindowChannel) return run_window_operation(w, id, body_text);
    post_to_page(w, reply_message(id, false, "未知的消息通道: " + channel));
}

}  // namespace

std::string reply_message(const nlohmann::json& id, bool ok, const std::optional<std::string>& text) {
    nlohmann::ordered_json message{{"kind", "reply"}, {"id", id}, {"ok", ok}};
    if (text) message[ok ? "value" : "error"] = *text;
    return json_text(message);
}

std::string event_message(const std::string& name, const std::string& payload_json) {
    return json_text({{"kind", "event"}, {"name", name}, {"payload", payload_json}});
}

void post_to_page(ShellWindow& w, const std::string& message_json) {
    if (w.view) w.view->PostWebMessageAsJson(widen(message_json).c_str());
}

void attach_page_bridge(ShellWindow& w) {
    EventRegistrationToken token{};
    w.view->add_WebMessageReceived(
        MessageReceived::make(IID_ICoreWebView2WebMessageReceivedEventHandler,
                              [&w](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                  on_message(w, args);
                              })
            .get(),
        &token);
}

}  // namespace quillpad::platform::win32
