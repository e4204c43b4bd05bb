#pragma once
// Standard base64 with padding (RFC 4648, section 4), the same on every system.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillpad::text {

std::string base64_encode(std::span<const uint8_t> bytes);

// Nothing for a length that is not a multiple of 4, a character outside the
// alphabet, or padding anywhere but at the end. Spare bits in the last
// character are not checked: callers that want the one spelling compare
// with base64_encode of the result.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace quillpad::text
