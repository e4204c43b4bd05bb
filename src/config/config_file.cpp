#include "config/config_file.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "logging/logging.hpp"
#include "platform/os/files.hpp"
#include "text/unicode_space.hpp"
#include "text/utf8.hpp"

namespace quillpad::config {
namespace {

namespace fs = std::filesystem;

// Text worth parsing: readable, UTF-8 and not blank. A crash during an
// older, in-place save could leave config.json blank.
std::optional<std::string> read_config_text(const fs::path& path) {
    auto bytes = platform::read_whole_file(path);
    if (!bytes || !text::is_valid_utf8(*bytes) || text::trim(*bytes).empty()) return std::nullopt;
    return bytes;
}

std::optional<AppConfig> try_parse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        return parse_config(*text);
    } catch (const ConfigParseError&) {
        return std::nullopt;
    }
}

bool is_missing(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

AppConfig choose_config(const fs::path& data_dir) {
    const fs::path file = data_dir / kConfigFileName;
    if (is_missing(file)) return AppConfig{};
    const auto content = read_config_text(file);
    if (auto parsed = try_parse(content)) return *parsed;
    if (auto backup = try_parse(read_config_text(data_dir / kBackupFileName))) return *backup;
    // A blank or unreadable file is not a broken one: no warning for it.
    if (content) logging::logger("config")->warn("config.json 解析失败，使用默认配置");
    return AppConfig{};
}

// The backup holds the bytes config.json had before this save, but never
// blank ones: those would replace the one good copy left.
void back_up(const fs::path& data_dir, const platform::RenameStep& rename) {
    const auto old = platform::read_whole_file(data_dir / kConfigFileName);
    if (!old || text::trim(*old).empty()) return;
    try {
        platform::replace_file(data_dir / kBackupFileName, *old, rename);
    } catch (const std::system_error&) {
        // A missing backup does not stop the save.
    }
}

}  // namespace

AppConfig load_config(const std::filesystem::path& data_dir) {
    AppConfig config = choose_config(data_dir);
    if (config.version == 0) config.version = 1;
    return config;
}

void save_config(const std::filesystem::path& data_dir, const AppConfig& config,
                 const platform::RenameStep& rename) {
    platform::make_private_folder(data_dir);
    back_up(data_dir, rename);
    platform::replace_file(data_dir / kConfigFileName, serialize_config_file(config), rename);
}

}  // namespace quillpad::config
