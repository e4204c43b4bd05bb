#pragma once
#include <string>

namespace quillpad::platform::gtk {

// Opens http and https addresses in the default browser; anything else is refused.
bool is_web_address(const std::string& url);
void open_web_address(const std::string& url);

}  // namespace quillpad::platform::gtk
