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

// The path as the narrow text C libraries such as SQLite take: the bytes as
// they are on POSIX, UTF-8 on Windows.
std::string path_for_c_library(const std::filesystem::path& path);

}  // namespace quillpad::platform
