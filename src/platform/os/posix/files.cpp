#include "platform/os/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "base/handle.hpp"

namespace quillpad::platform {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) return std::nullopt;
    return bytes;
}

bool append_without_waiting(const std::filesystem::path& path, std::string_view bytes) noexcept {
    // O_NONBLOCK: a file that cannot take the bytes now costs them, not a wait.
    const base::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) return false;
    return ::write(fd.get(), bytes.data(), bytes.size()) > 0;
}

std::string path_for_c_library(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

}  // namespace quillpad::platform
