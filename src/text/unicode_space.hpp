#pragma once
// Trimming by the Unicode White_Space property, for UTF-8 text.
#include <string_view>

namespace quillpad::text {

std::string_view trim_end(std::string_view s);
std::string_view trim_start(std::string_view s);
inline std::string_view trim(std::string_view s) { return trim_start(trim_end(s)); }

}  // namespace quillpad::text
