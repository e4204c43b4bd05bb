#pragma once
// UTF-8 validity of bytes read from outside (files, environment).
#include <string>
#include <string_view>

namespace quillpad::text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every byte that does not start a well-formed character
// replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace quillpad::text
