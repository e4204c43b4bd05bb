#pragma once
// WebView2Loader.dll, loaded from the executable's own folder (never from
// the search path), and the two entry points the shell calls.
#include <stdexcept>
#include <string>

#include "platform/win32/webview2.hpp"

namespace quillpad::platform::win32 {

// No WebView2 here: the loader is missing or broken, or there is no runtime.
class WebViewUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using RuntimeVersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

struct WebViewLoader {
    CreateEnvironmentFunction create_environment = nullptr;
    RuntimeVersionFunction runtime_version = nullptr;
};

// Loaded once per process; throws WebViewUnavailable.
const WebViewLoader& webview_loader();

// The version of the runtime the loader finds; throws WebViewUnavailable
// when it finds none.
std::string installed_runtime_version();

}  // namespace quillpad::platform::win32
