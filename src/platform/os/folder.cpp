#include "platform/os/folder.hpp"

namespace quillpad::platform {

bool is_entry_name(std::string_view name) {
#ifdef _WIN32
    constexpr std::string_view kSeparators("/\\:\0", 4);
#else
    constexpr std::string_view kSeparators("/\0", 2);
#endif
    return !name.empty() && name != "." && name != ".." && name.find_first_of(kSeparators) == std::string_view::npos;
}

}  // namespace quillpad::platform
