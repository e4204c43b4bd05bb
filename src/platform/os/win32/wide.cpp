#include "platform/os/win32/wide.hpp"

#include <windows.h>

#include <climits>
#include <system_error>

namespace quillpad::platform::win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    if (utf8.size() > INT_MAX) throw std::system_error(ERROR_ARITHMETIC_OVERFLOW, std::system_category(), "widen");
    const int in = static_cast<int>(utf8.size());
    const int out = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
    if (out <= 0) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "widen");
    std::wstring wide(static_cast<std::size_t>(out), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, wide.data(), out);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int in = static_cast<int>(utf16.size());
    const int out = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, nullptr, 0, nullptr, nullptr);
    if (out <= 0) return {};
    std::string text(static_cast<std::size_t>(out), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, text.data(), out, nullptr, nullptr);
    return text;
}

std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(widen(utf8)); }

std::string path_to_utf8(const std::filesystem::path& path) { return narrow(path.native()); }

std::wstring extended_path(const std::filesystem::path& path) {
    const std::wstring preferred = std::filesystem::path(path).make_preferred().native();
    // Already extended, or a device path (\\.\NUL) that names what it means.
    if (preferred.starts_with(L"\\\\?\\") || preferred.starts_with(L"\\\\.\\")) return preferred;
    // Normalising would fold the two leading backslashes of a share.
    if (preferred.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + std::filesystem::path(preferred.substr(2)).lexically_normal().native();
    if (!path.is_absolute()) return preferred;
    return L"\\\\?\\" + path.lexically_normal().make_preferred().native();
}

}  // namespace quillpad::platform::win32
