#include "config/unicode_text.hpp"

#include <cstdint>
#include <optional>

namespace quillpad::config {
namespace {

struct DecodedChar {
    char32_t code_point;
    std::size_t length;
};

// Decodes the character starting at `pos`; nothing when it is malformed.
std::optional<DecodedChar> decode_at(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) return DecodedChar{lead, 1};
    std::size_t length;
    char32_t cp;
    char32_t min_cp;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min_cp = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min_cp = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min_cp = 0x10000;
    } else {
        return std::nullopt;
    }
    if (pos + length > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto cont = static_cast<unsigned char>(s[pos + i]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < min_cp || surrogate || cp > 0x10FFFF) return std::nullopt;
    return DecodedChar{cp, length};
}

// The Unicode White_Space property.
bool is_unicode_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Start of the character that ends just before `end`.
std::size_t previous_char_start(std::string_view s, std::size_t end) {
    std::size_t pos = end - 1;
    while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto decoded = decode_at(bytes, pos);
        if (!decoded) return false;
        pos += decoded->length;
    }
    return true;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decode_at(text, begin);
        if (!decoded || !is_unicode_whitespace(decoded->code_point)) break;
        begin += decoded->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = previous_char_start(text, end);
        const auto decoded = decode_at(text, start);
        if (!decoded || !is_unicode_whitespace(decoded->code_point)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace quillpad::config
