#pragma once
// Plain file access that differs between the systems.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillpad::platform {

// The whole file; nothing when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Appends `bytes` to `path`, creating it private (0600) when missing, and
// never waits for a file that cannot take them now: a lost line is better
// than a stuck caller. False when nothing could be written.
bool append_without_waiting(const std::filesystem::path& path, std::string_view bytes) noexcept;

// A path from the program's UTF-8 text (a configured folder) and back, for
// messages: the bytes as they are on POSIX, UTF-16 on Windows, where a path
// made from a plain std::string would read it in the ANSI code page. Throws
// std::system_error on Windows for text that is not valid UTF-8.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// The path as the narrow text C libraries such as SQLite take: the bytes as
// they are on POSIX, UTF-8 on Windows.
std::string path_for_c_library(const std::filesystem::path& path);

}  // namespace quillpad::platform
