#include "text/unicode_space.hpp"

#include <array>

namespace quillpad::text {

namespace {

constexpr std::array<std::string_view, 19> kMultiByteSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

bool ascii_space(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

size_t space_length_at_end(std::string_view s) {
    if (s.empty()) return 0;
    if (ascii_space(s.back())) return 1;
    for (auto space : kMultiByteSpaces)
        if (s.size() >= space.size() && s.substr(s.size() - space.size()) == space)
            return space.size();
    return 0;
}

size_t space_length_at_start(std::string_view s) {
    if (s.empty()) return 0;
    if (ascii_space(s.front())) return 1;
    for (auto space : kMultiByteSpaces)
        if (s.substr(0, space.size()) == space) return space.size();
    return 0;
}

}  // namespace

std::string_view trim_end(std::string_view s) {
    while (size_t n = space_length_at_end(s)) s.remove_suffix(n);
    return s;
}

std::string_view trim_start(std::string_view s) {
    while (size_t n = space_length_at_start(s)) s.remove_prefix(n);
    return s;
}

}  // namespace quillpad::text
