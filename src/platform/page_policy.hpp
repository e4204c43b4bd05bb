#pragma once
// What every back end sends with each page of the page set, whatever origin
// it serves the set from.
#include <string>
#include <string_view>

namespace quillpad::platform {

// Scripts only from the page set (no inline script, no eval); inline styles
// are allowed because the views set colours per note. `origin` without a
// trailing slash ("app://quillpad").
std::string content_security_policy(std::string_view origin);

}  // namespace quillpad::platform
