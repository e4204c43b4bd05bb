#include "platform/win32/url_opener.hpp"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>

#include "logging/logging.hpp"
#include "platform/os/win32/wide.hpp"

namespace quillpad::platform::win32 {
namespace {

bool starts_with_scheme(const std::string& url, const std::string& scheme) {
    if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

bool is_web_address(const std::string& url) {
    return starts_with_scheme(url, "http") || starts_with_scheme(url, "https");
}

void open_web_address(const std::string& url) {
    if (!is_web_address(url)) return;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) logging::logger("shell")->warn("cannot open {}: ShellExecute {}", url, static_cast<long long>(result));
}

}  // namespace quillpad::platform::win32
