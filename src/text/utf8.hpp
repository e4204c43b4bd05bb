#pragma once
// UTF-8 validity of bytes read from outside (files, environment).
#include <string_view>

namespace quillpad::text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace quillpad::text
