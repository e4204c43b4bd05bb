#include "platform/gtk/script_bridge.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/command_call.hpp"
#include "platform/gtk/g_handles.hpp"
#include "platform/gtk/page_events.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/gtk/url_opener.hpp"
#include "platform/gtk/window_actions.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kCommandChannel = "quillpad";
constexpr const char* kWindowChannel = "quillpadWindow";

// Keeps what a late answer needs: the reply and the script context its value
// is made in.
class PendingReply {
public:
    PendingReply(JSCValue* message, WebKitScriptMessageReply* reply)
        : context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
          reply_(webkit_script_message_reply_ref(reply)) {}

    void resolve(const std::string& text) {
        answer(Ref<JSCValue>(jsc_value_new_string(context_.get(), text.c_str())));
    }
    void resolve_undefined() { answer(Ref<JSCValue>(jsc_value_new_undefined(context_.get()))); }
    void reject(const std::string& text) {
        webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
    }

private:
    void answer(const Ref<JSCValue>& value) {
        webkit_script_message_reply_return_value(reply_.get(), value.get());
    }

    Ref<JSCContext> context_;
    MessageReply reply_;
};

std::string message_text(JSCValue* value) {
    if (!jsc_value_is_string(value)) return {};
    const GlibString text(jsc_value_to_string(value));
    return text ? text.get() : "";
}

bool sent_by_our_page(ShellWindow& w) {
    return is_app_address(webkit_web_view_get_uri(w.view));
}

gboolean on_command_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (!sent_by_our_page(w)) {
        webkit_script_message_reply_return_error_message(reply, "来源页面不受信任");
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(value, reply);
    ShellState& shell = *w.shell;
    note_page_activity(shell);
    auto run_and_answer = [&shell, pending, request = message_text(value)] {
        const CommandReply answer = run_command_call(shell.command_handler, request);
        const std::string text =
            answer.ok ? answer.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      : answer.error;
        MainThread::post([&shell, pending, ok = answer.ok, text] {
            --shell.calls_in_flight;
            if (ok)
                pending->resolve(text);
            else
                pending->reject(text);
        });
    };
    ++shell.calls_in_flight;
    try {
        shell.command_calls.submit(w.label, std::move(run_and_answer));
    } catch (const std::system_error&) {
        --shell.calls_in_flight;
        pending->reject("命令线程无法启动");
    }
    return TRUE;
}

// Deferred so that the page gets its answer before its view goes away.
void destroy_later(ShellState& shell, const std::string& label) {
    MainThread::post([&shell, label] {
        if (auto found = shell.windows.find(label); found != shell.windows.end())
            gtk_widget_destroy(GTK_WIDGET(found->second->window));
    });
}

void run_window_operation(ShellWindow& w, const std::string& op, const nlohmann::json& value,
                          PendingReply& reply) {
    if (op == "isComposited") return reply.resolve(screen_is_composited() ? "true" : "false");
    if (op == "pointerInside") return reply.resolve(pointer_inside(w) ? "true" : "false");
    if (op == "show") show_window(w);
    else if (op == "hide") hide_window(w);
    else if (op == "close") gtk_window_close(w.window);
    else if (op == "destroy") destroy_later(*w.shell, w.label);
    else if (op == "setFocus") focus_window(w);
    else if (op == "setAlwaysOnTop") gtk_window_set_keep_above(w.window, value.is_boolean() && value.get<bool>());
    else if (op == "startDrag") begin_drag(w);
    else if (op == "openUrl" && value.is_string()) open_web_address(value.get<std::string>());
    else return reply.reject("未知的窗口操作: " + op);
    reply.resolve_undefined();
}

gboolean on_window_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    PendingReply pending(value, reply);
    if (!sent_by_our_page(w)) {
        pending.reject("来源页面不受信任");
        return TRUE;
    }
    const auto message = nlohmann::json::parse(message_text(value), nullptr, false);
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string()) {
        pending.reject("窗口操作格式错误");
        return TRUE;
    }
    run_window_operation(w, message["op"].get<std::string>(), message.value("value", nlohmann::json()),
                         pending);
    return TRUE;
}

void listen(ShellWindow& w, const char* channel, GCallback handler) {
    webkit_user_content_manager_register_script_message_handler_with_reply(w.content_manager,
                                                                          channel, nullptr);
    const std::string signal = std::string("script-message-with-reply-received::") + channel;
    g_signal_connect(w.content_manager, signal.c_str(), handler, &w);
}

}  // namespace

void attach_script_bridge(ShellWindow& w) {
    listen(w, kCommandChannel, G_CALLBACK(on_command_message));
    listen(w, kWindowChannel, G_CALLBACK(on_window_message));
}

void detach_script_bridge(ShellWindow& w) {
    g_signal_handlers_disconnect_by_data(w.content_manager, &w);
}

}  // namespace quillpad::platform::gtk
