// The environment and the loader's exported functions.
#include <sstream>

#include "controller.hpp"
#include "http.hpp"
#include "script.hpp"

namespace fake_webview2 {
namespace {

constexpr const wchar_t* kVersion = L"120.0.2210.91";

// QUILLPAD_FAKE_WEBVIEW2_MISSING set: behave as a loader that finds no runtime.
bool runtime_missing() { return GetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_MISSING", nullptr, 0) > 0; }

std::string option_text(ICoreWebView2EnvironmentOptions* options, HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*)) {
    LPWSTR value = nullptr;
    if (FAILED((options->*get)(&value))) return {};
    const std::string text = utf8(value);
    CoTaskMemFree(value);
    return text;
}

json options_json(ICoreWebView2EnvironmentOptions* options) {
    if (!options) return nullptr;
    return {{"additional_browser_arguments",
             option_text(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments)},
            {"language", option_text(options, &ICoreWebView2EnvironmentOptions::get_Language)},
            {"target_compatible_browser_version",
             option_text(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion)}};
}

// The loader takes WEBVIEW2_USER_DATA_FOLDER over the folder it is given.
std::string effective_user_data_folder(PCWSTR given) {
    wchar_t value[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", value, std::size(value));
    return length > 0 && length < std::size(value) ? utf8(value) : utf8(given);
}

std::string window_text(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, std::size(text));
    return utf8(text);
}

std::string window_class(HWND window) {
    wchar_t text[256] = {};
    GetClassNameW(window, text, std::size(text));
    return utf8(text);
}

class Environment final : public Object<ICoreWebView2Environment, IID_ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        if (refuse_wrong_thread(object_name(), 0, "CreateCoreWebView2Controller")) return RPC_E_WRONG_THREAD;
        if (!handler) return E_POINTER;
        const int view = ++views_;
        record({{"object", "environment"}, {"view", view}, {"call", "CreateCoreWebView2Controller"},
                {"parent", reinterpret_cast<uintptr_t>(parent)}, {"parent_class", window_class(parent)},
                {"parent_title", window_text(parent)}});
        Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done(handler);
        post([done, parent, view, browser = browser_] { deliver_controller(done.get(), parent, view, browser); });
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                        LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** response) override {
        if (!response) return E_POINTER;
        *response = new Response(content, status, reason ? reason : L"", parse_header_lines(headers));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override { return give(version, kVersion); }
    FAKE_MISSING(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                 EventRegistrationToken*)
    FAKE_MISSING(remove_NewBrowserVersionAvailable, EventRegistrationToken)

private:
    const char* object_name() const override { return "environment"; }

    static void deliver_controller(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done, HWND parent,
                                   int view, int browser) {
        HRESULT result = script().controller_result;
        if (SUCCEEDED(result) && !IsWindow(parent)) result = HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
        record({{"view", view}, {"event", "ControllerCreated"}, {"result", hresult_text(result)}});
        if (FAILED(result)) {
            done->Invoke(result, nullptr);
            return;
        }
        const auto controller = Ref<Controller>::adopt(new Controller(view, browser, parent));
        done->Invoke(S_OK, controller.get());
    }

    static inline int views_ = 0;
    static inline int browsers_ = 0;
    const int browser_ = ++browsers_;
};

int compare_versions(std::wstring_view a, std::wstring_view b) {
    std::wistringstream left{std::wstring(a)}, right{std::wstring(b)};
    for (;;) {
        unsigned long x = 0, y = 0;
        wchar_t dot = 0;
        const bool more_left = static_cast<bool>(left >> x), more_right = static_cast<bool>(right >> y);
        if (!more_left && !more_right) return 0;
        if (x != y) return x < y ? -1 : 1;
        left >> dot;
        right >> dot;
    }
}

}  // namespace
}  // namespace fake_webview2

using namespace fake_webview2;

STDAPI CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                ICoreWebView2EnvironmentOptions* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    bind_ui_thread();
    load_script();
    record({{"call", "CreateCoreWebView2EnvironmentWithOptions"}, {"browser_folder", utf8(browser_folder)},
            {"user_data_folder", utf8(user_data_folder)},
            {"effective_user_data_folder", effective_user_data_folder(user_data_folder)},
            {"options", options_json(options)},
            {"runtime_missing", runtime_missing()}});
    if (!handler) return E_POINTER;
    if (runtime_missing()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> done(handler);
    post([done] {
        const HRESULT result = script().environment_result;
        record({{"event", "EnvironmentCreated"}, {"result", hresult_text(result)}});
        if (FAILED(result)) return (void)done->Invoke(result, nullptr);
        const auto environment = Ref<ICoreWebView2Environment>::adopt(new Environment());
        done->Invoke(S_OK, environment.get());
    });
    return S_OK;
}

STDAPI CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return CreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, handler);
}

STDAPI GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR browser_folder,
                                                               ICoreWebView2EnvironmentOptions*,
                                                               LPWSTR* version) {
    if (!version) return E_POINTER;
    const bool missing = runtime_missing();
    record({{"call", "GetAvailableCoreWebView2BrowserVersionString"}, {"browser_folder", utf8(browser_folder)},
            {"runtime_missing", missing}});
    if (missing) {
        *version = nullptr;
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    return give(version, kVersion);
}

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder, LPWSTR* version) {
    return GetAvailableCoreWebView2BrowserVersionStringWithOptions(browser_folder, nullptr, version);
}

STDAPI CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
    if (!version1 || !version2 || !result) return E_INVALIDARG;
    *result = compare_versions(version1, version2);
    return S_OK;
}

// Exported by the real loader too, but not declared in WebView2.h; nobody here uses them.
extern "C" HRESULT STDAPICALLTYPE CreateOrJoinCoreWebView2ClusterEnvironment() {
    return not_implemented("loader", 0, "CreateOrJoinCoreWebView2ClusterEnvironment");
}

extern "C" HRESULT STDAPICALLTYPE GetCoreWebView2ClusterEnvironmentOptions() {
    return not_implemented("loader", 0, "GetCoreWebView2ClusterEnvironmentOptions");
}
