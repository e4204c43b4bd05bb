#include "platform/win32/web_view.hpp"

#include "logging/logging.hpp"
#include "platform/os/win32/wide.hpp"
#include "platform/win32/asset_server.hpp"
#include "platform/win32/page_bridge.hpp"
#include "platform/win32/shell_state.hpp"
#include "platform/win32/window_actions.hpp"

namespace quillpad::platform::win32 {
namespace {

void quiet_settings(ICoreWebView2* view) {
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(view->get_Settings(settings.put()))) return;
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
}

void clear_background(ICoreWebView2Controller* controller) {
    const auto second = ComPtr<ICoreWebView2Controller>::share(controller)
                            .as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2);
    if (second) second->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
}

// Nothing but the page set is ever shown, and no page opens a window.
void keep_on_page_set(ShellWindow& w) {
    EventRegistrationToken token{};
    w.view->add_NavigationStarting(
        NavigationStarting::make(IID_ICoreWebView2NavigationStartingEventHandler,
                                 [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                     CoString uri;
                                     args->get_Uri(uri.put());
                                     if (!is_app_address(uri.text())) args->put_Cancel(TRUE);
                                 })
            .get(),
        &token);
    w.view->add_NewWindowRequested(
        NewWindowRequested::make(IID_ICoreWebView2NewWindowRequestedEventHandler,
                                 [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                     args->put_Handled(TRUE);  // handled, and no window given
                                 })
            .get(),
        &token);
}

void report_loads(ShellWindow& w) {
    EventRegistrationToken token{};
    w.view->add_NavigationCompleted(
        NavigationCompleted::make(IID_ICoreWebView2NavigationCompletedEventHandler,
                                  [&w](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                                      w.page_loaded = true;
                                      report(w, WindowEventKind::PageLoaded);
                                  })
            .get(),
        &token);
}


void attach(ShellWindow& w, ICoreWebView2Controller* controller) {
    w.controller = ComPtr<ICoreWebView2Controller>::share(controller);
    if (FAILED(controller->get_CoreWebView2(w.view.put())) || !w.view) {
        w.controller.reset();
        throw ShellError("网页视图无法创建: " + w.label);
    }
    if (w.transparent) clear_background(controller);
    quiet_settings(w.view.get());
    serve_assets(w);
    keep_on_page_set(w);
    report_loads(w);
    attach_page_bridge(w);
    fit_view(w);
    w.controller->put_IsVisible(TRUE);
    w.view->Navigate(widen(page_address(w.url)).c_str());
}

}  // namespace

void start_web_view(ShellWindow& w) {
    ShellState& shell = *w.shell;
    const std::string label = w.label;
    // The window may be gone by the time the browser answers.
    auto on_created = [&shell, label](HRESULT result, ICoreWebView2Controller* controller) {
        ShellWindow* found = shell.find(label);
        if (!found) {
            if (controller) controller->Close();
            return;
        }
        if (FAILED(result) || !controller) {
            logging::logger("shell")->warn("网页视图无法创建: {} (0x{:08X})", label, static_cast<unsigned>(result));
            return;
        }
        attach(*found, controller);
    };
    const HRESULT asked = shell.environment->CreateCoreWebView2Controller(
        w.hwnd, ControllerCreated::make(IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, on_created)
                    .get());
    if (FAILED(asked)) throw ShellError("网页视图无法创建: " + label);
}

}  // namespace quillpad::platform::win32
