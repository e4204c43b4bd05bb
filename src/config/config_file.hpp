#pragma once
// config.json and its backup in the data folder.
#include <filesystem>

#include "config/config.hpp"

namespace quillpad::config {

inline constexpr const char* kConfigFileName = "config.json";
inline constexpr const char* kBackupFileName = "config.json.bak";

// Never throws and never writes. Missing, unreadable, non-UTF-8 or blank
// file: defaults. Invalid file: the backup if it parses, else defaults and a
// WARN line. A version of 0 becomes 1.
AppConfig load_config(const std::filesystem::path& data_dir);

// Copies the existing config.json to config.json.bak (failure ignored), then
// writes the file in place. Throws std::system_error carrying the errno.
void save_config(const std::filesystem::path& data_dir, const AppConfig& config);

}  // namespace quillpad::config
