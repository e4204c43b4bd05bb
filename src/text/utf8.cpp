#include "text/utf8.hpp"

#include <optional>

namespace quillpad::text {
namespace {

// Byte length of the well-formed character starting at `pos`; nothing when
// it is malformed.
std::optional<std::size_t> char_length_at(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) return 1;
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
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto length = char_length_at(bytes, pos);
        if (!length) return false;
        pos += *length;
    }
    return true;
}

std::string valid_utf8_or_replaced(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() + 16);
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (const auto length = char_length_at(bytes, pos)) {
            out.append(bytes, pos, *length);
            pos += *length;
        } else {
            out += "\xEF\xBF\xBD";
            ++pos;
        }
    }
    return out;
}

}  // namespace quillpad::text
