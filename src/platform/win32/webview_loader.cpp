#include "platform/win32/webview_loader.hpp"

#include <cstdio>

#include "platform/os/executable.hpp"
#include "platform/os/win32/wide.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr const wchar_t* kLoaderName = L"WebView2Loader.dll";

std::string hresult_text(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

HMODULE load_beside_executable() {
    const auto executable = platform::executable_path();
    if (!executable) throw WebViewUnavailable("cannot find the program's own folder");
    const auto path = executable->parent_path() / kLoaderName;
    // The folder is named in full: a DLL planted in the working folder or on
    // the search path is never picked up instead.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) throw WebViewUnavailable("cannot load " + path_to_utf8(path));
    return module;
}

template <class Function>
Function entry(HMODULE module, const char* name) {
    auto* address = GetProcAddress(module, name);
    if (!address) throw WebViewUnavailable(std::string("WebView2Loader.dll has no ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

WebViewLoader load() {
    HMODULE module = load_beside_executable();  // kept for the life of the process
    return {entry<CreateEnvironmentFunction>(module, "CreateCoreWebView2EnvironmentWithOptions"),
            entry<RuntimeVersionFunction>(module, "GetAvailableCoreWebView2BrowserVersionString")};
}

}  // namespace

const WebViewLoader& webview_loader() {
    static const WebViewLoader loader = load();
    return loader;
}

std::string installed_runtime_version() {
    CoString version;
    const HRESULT result = webview_loader().runtime_version(nullptr, version.put());
    const std::wstring text = version.text();
    if (FAILED(result) || text.empty())
        throw WebViewUnavailable("no WebView2 runtime (" + hresult_text(result) + ")");
    return narrow(text);
}

}  // namespace quillpad::platform::win32
