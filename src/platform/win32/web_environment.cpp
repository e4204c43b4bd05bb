#include "platform/win32/web_environment.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>

#include "platform/os/data_folder.hpp"
#include "platform/win32/webview_loader.hpp"

namespace quillpad::platform::win32 {
namespace {

namespace fs = std::filesystem;

// A runtime that takes longer than this to start is taken for a broken one.
constexpr auto kStartLimit = std::chrono::seconds(60);

std::optional<fs::path> local_app_data() {
    PWSTR folder = nullptr;
    std::optional<fs::path> found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder && *folder)
        found = fs::path(folder);
    CoTaskMemFree(folder);
    return found;
}

std::string failure_text(const char* what, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (0x%08lX)", what, static_cast<unsigned long>(result));
    return text;
}

struct Outcome {
    bool answered = false;
    HRESULT result = E_PENDING;
    ComPtr<ICoreWebView2Environment> environment;
};

// Runs the main thread's messages until the browser has answered: it
// answers through them.
void pump_until_answered(const Outcome& outcome) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!outcome.answered && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!outcome.answered) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

}  // namespace

std::optional<fs::path> web_view_profile_folder() {
    if (auto portable = platform::portable_webview_dir()) return portable;
    const auto local = local_app_data();
    if (!local) return std::nullopt;
    return *local / platform::kAppIdentifier / "WebView2";
}

ComPtr<ICoreWebView2Environment> create_web_environment() {
    const WebViewLoader& loader = webview_loader();
    installed_runtime_version();  // throws when there is none
    const auto profile = web_view_profile_folder();
    auto outcome = std::make_shared<Outcome>();
    const auto created = EnvironmentCreated::make(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [outcome](HRESULT result, ICoreWebView2Environment* environment) {
            outcome->answered = true;
            outcome->result = result;
            outcome->environment = ComPtr<ICoreWebView2Environment>::share(environment);
        });
    const HRESULT asked =
        loader.create_environment(nullptr, profile ? profile->c_str() : nullptr, nullptr, created.get());
    if (FAILED(asked)) throw WebViewUnavailable(failure_text("WebView2 environment not started", asked));
    pump_until_answered(*outcome);
    if (!outcome->answered) throw WebViewUnavailable("WebView2 environment did not start in time");
    if (FAILED(outcome->result) || !outcome->environment)
        throw WebViewUnavailable(failure_text("WebView2 environment failed", outcome->result));
    return outcome->environment;
}

}  // namespace quillpad::platform::win32
