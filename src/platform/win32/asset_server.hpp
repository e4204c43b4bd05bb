#pragma once
// Serves the embedded page set to a web view on one fixed https origin:
// every request there is answered from the executable (an unknown name with
// 404), so no page comes from disk or the network.
#include <string>
#include <string_view>

#include "platform/win32/shell_window.hpp"

namespace quillpad::platform::win32 {

inline constexpr const char* kAppOrigin = "https://quillpad.assets";

// Address of a page given relative to the page set ("index.html#note/<id>").
std::string page_address(const std::string& relative_url);

// True for addresses on the page set's origin.
bool is_app_address(std::wstring_view uri);

// The asset an address names: its path without query or fragment,
// "index.html" for none. Empty for an address off the origin.
std::string asset_name_of(std::wstring_view uri);

// What a request for `uri` is answered with.
struct AssetResponse {
    int status = 404;
    std::wstring reason;
    std::wstring headers;  // CRLF-separated, as CreateWebResourceResponse takes them
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};
AssetResponse respond_to(std::wstring_view uri);

void serve_assets(ShellWindow& w);

}  // namespace quillpad::platform::win32
