#include "platform/os/data_folder.hpp"

#include "platform/os/executable.hpp"
#include "platform/os/private_files.hpp"

#include <stdexcept>

namespace quillpad::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> detect_portable_exe_dir() {
    const auto exe = executable_path();
    if (exe && has_portable_marker(exe->parent_path())) return exe->parent_path();
    return std::nullopt;
}

fs::path portable_data_folder(const fs::path& exe_dir) { return exe_dir / "data"; }

}  // namespace

bool has_portable_marker(const fs::path& exe_dir) {
    std::error_code ec;
    return fs::is_regular_file(exe_dir / kPortableMarker, ec);
}

const std::optional<fs::path>& portable_exe_dir() {
    static const std::optional<fs::path> dir = detect_portable_exe_dir();
    return dir;
}

bool is_portable() { return portable_exe_dir().has_value(); }

fs::path resolve_data_folder(const std::optional<fs::path>& portable_dir) {
    const auto dir = portable_dir ? std::optional(portable_data_folder(*portable_dir))
                                  : installed_data_folder();
    if (!dir) throw std::runtime_error("failed to resolve config dir");
    try {
        make_private_folder(*dir);
    } catch (const std::system_error&) {
        // Start-up reports a folder it cannot create.
    }
    return *dir;
}

fs::path resolve_data_folder() { return resolve_data_folder(portable_exe_dir()); }

std::optional<fs::path> portable_webview_dir(const std::optional<fs::path>& portable_dir) {
    if (!portable_dir) return std::nullopt;
    const fs::path dir = portable_data_folder(*portable_dir) / "webview";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return std::nullopt;
    return dir;
}

std::optional<fs::path> portable_webview_dir() { return portable_webview_dir(portable_exe_dir()); }

}  // namespace quillpad::platform
