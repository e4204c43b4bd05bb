#pragma once
// The one browser environment every window's web view is made in (one
// browser process), with the program's own profile folder.
#include <filesystem>
#include <optional>

#include "platform/win32/webview2.hpp"

namespace quillpad::platform::win32 {

// Portable mode: data\webview beside the program (the run path also sets
// WEBVIEW2_USER_DATA_FOLDER to it); installed: the per-user local
// application-data folder, so that the browser's caches do not roam.
std::optional<std::filesystem::path> web_view_profile_folder();

// Made on the main thread, waiting for the browser while pumping messages.
// Throws WebViewUnavailable when there is no runtime or it cannot start.
ComPtr<ICoreWebView2Environment> create_web_environment();

}  // namespace quillpad::platform::win32
