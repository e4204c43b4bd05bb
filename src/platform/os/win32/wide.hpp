#pragma once
// The one place where text changes between the program's UTF-8 and the
// UTF-16 every Windows call takes. Paths go through std::filesystem::path,
// whose native form on Windows is already UTF-16: build one from UTF-8 with
// path_from_utf8, never from a plain std::string (that would use the ANSI
// code page).
#include <filesystem>
#include <string>
#include <string_view>

namespace quillpad::platform::win32 {

// Throws std::system_error on text that is not valid UTF-8.
std::wstring widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// `\\?\` before an absolute path: no length limit, and no name is taken for
// a device (a file called NUL or COM1 inside a folder is just a file).
std::wstring extended_path(const std::filesystem::path& path);

}  // namespace quillpad::platform::win32
