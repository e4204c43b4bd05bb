#include "platform/win32/web_view.hpp"

#include "logging/logging.hpp"
#include "platform/os/win32/wide.hpp"
#include "platform/win32/asset_server.hpp"
#include "platform/win32/page_bridge.hpp"
#include "platform/win32/shell_state.hpp"
#include "platform/win32/web_environment.hpp"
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


bool page_process_ended(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    return kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
           kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE ||
           kind == COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED;
}

void load_page(ShellWindow& w) {
    w.page_loaded = false;
    w.view->Navigate(widen(page_address(w.url)).c_str());
}

// Out of the browser's own callback: a new browser, then every page again.
void restart_browser_later(ShellState& shell) {
    shell.main_thread.post([&shell] {
        if (!shell.browser_ended) return;  // restarted already
        shell.browser_ended = false;
        logging::best_effort("shell", "restart the browser", [&] {
            shell.environment = create_web_environment();
            for (const auto& [label, window] : shell.windows) start_web_view(*window);
        });
    });
}

// A page whose process ended comes back by loading again; a browser that
// ended takes every page with it, so all of them start anew.
void recover_from_crashes(ShellWindow& w) {
    EventRegistrationToken token{};
    w.view->add_ProcessFailed(
        ProcessFailed::make(IID_ICoreWebView2ProcessFailedEventHandler,
                            [&w](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                                args->get_ProcessFailedKind(&kind);
                                logging::logger("shell")->warn("网页进程结束 ({}): {}", static_cast<int>(kind), w.label);
                                if (page_process_ended(kind)) {
                                    if (w.page_restarts.allow()) load_page(w);
                                    return;
                                }
                                if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) return;
                                ShellState& shell = *w.shell;
                                for (const auto& [label, window] : shell.windows) forget_web_view(*window);
                                if (shell.browser_ended || !shell.browser_restarts.allow()) return;
                                shell.browser_ended = true;
                                restart_browser_later(shell);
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
    recover_from_crashes(w);
    attach_page_bridge(w);
    fit_view(w);
    w.controller->put_IsVisible(TRUE);
    load_page(w);
}

}  // namespace

void forget_web_view(ShellWindow& w) {
    if (w.controller) w.controller->Close();
    w.controller.reset();
    w.view.reset();
    w.page_loaded = false;
}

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
