#pragma once
// Opens http and https addresses in the default browser; nothing else.
#include <string>

namespace quillpad::platform::win32 {

bool is_web_address(const std::string& url);
void open_web_address(const std::string& url);

}  // namespace quillpad::platform::win32
