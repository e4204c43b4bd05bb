#include "platform/os/files.hpp"

#include <windows.h>

#include "platform/os/win32/owned_handle.hpp"
#include "platform/os/win32/wide.hpp"

namespace quillpad::platform {
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const win32::OwnedHandle file(CreateFileW(win32::extended_path(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    DWORD n = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
        if (n == 0) return bytes;
        bytes.append(buffer, n);
    }
    return std::nullopt;
}

// A file in the data folder takes that folder's owner-only access list.
bool append_without_waiting(const std::filesystem::path& path, std::string_view bytes) noexcept {
    try {
        const win32::OwnedHandle file(CreateFileW(win32::extended_path(path).c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written > 0;
    } catch (...) {
        return false;
    }
}

std::string path_for_c_library(const std::filesystem::path& path) { return win32::path_to_utf8(path); }

std::filesystem::path path_from_utf8(std::string_view utf8) { return win32::path_from_utf8(utf8); }

std::string path_to_utf8(const std::filesystem::path& path) { return win32::path_to_utf8(path); }

}  // namespace quillpad::platform
