#include "platform/gtk/executable_path.hpp"

#include <system_error>

namespace quillpad::platform::gtk {

std::filesystem::path executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace quillpad::platform::gtk
