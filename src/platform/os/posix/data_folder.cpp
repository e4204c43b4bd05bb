#include "platform/os/data_folder.hpp"

#include <cstdlib>

#include "platform/os/executable.hpp"

namespace quillpad::platform {

namespace fs = std::filesystem;

std::optional<fs::path> executable_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe;
}

std::optional<fs::path> installed_data_folder(const char* xdg_config_home, const char* home) {
    // Relative values are ignored, as the XDG base-directory rules say.
    if (xdg_config_home && fs::path(xdg_config_home).is_absolute()) {
        return fs::path(xdg_config_home) / kAppIdentifier;
    }
    if (home && *home) return fs::path(home) / ".config" / kAppIdentifier;
    return std::nullopt;
}

std::optional<fs::path> installed_data_folder() {
    return installed_data_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace quillpad::platform
