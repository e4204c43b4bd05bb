#pragma once
// UTF-8 validity of bytes read from outside (files, environment).
#include <string>
#include <string_view>

namespace quillpad::text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as text: unchanged when well-formed, else each byte that does
// not start a well-formed character becomes U+FFFD.
std::string valid_utf8_or_replaced(std::string bytes);

}  // namespace quillpad::text
