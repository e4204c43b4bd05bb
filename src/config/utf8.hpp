#pragma once
// Small UTF-8 helpers shared by the configuration reader and the device name.
#include <string_view>

namespace quillpad::config {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `text` without the Unicode white space (ASCII blanks, NBSP, U+3000, ...)
// at both ends. `text` must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace quillpad::config
