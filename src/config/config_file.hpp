#pragma once
// config.json and its backup in the data folder.
#include <filesystem>

#include "config/config.hpp"
#include "platform/os/private_files.hpp"

namespace quillpad::config {

inline constexpr const char* kConfigFileName = "config.json";
inline constexpr const char* kBackupFileName = "config.json.bak";

// Never throws and never writes. Missing file: defaults. Unreadable,
// non-UTF-8, blank or invalid file: the backup if it parses, else defaults
// (with a WARN line only for an invalid file). A version of 0 becomes 1.
AppConfig load_config(const std::filesystem::path& data_dir);

// Creates the data folder (private), copies a non-blank config.json to
// config.json.bak (failure ignored), then replaces config.json in one step
// through a flushed temporary file. Tests inject a failing `rename`. Throws
// std::system_error carrying the errno.
void save_config(const std::filesystem::path& data_dir, const AppConfig& config,
                 const platform::RenameStep& rename = platform::rename_file);

}  // namespace quillpad::config
