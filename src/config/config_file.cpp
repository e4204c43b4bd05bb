#include "config/config_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "logging/logging.hpp"
#include "text/unicode_space.hpp"
#include "text/utf8.hpp"

namespace quillpad::config {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The whole file as UTF-8 text; nothing when it cannot be read or is not UTF-8.
std::optional<std::string> read_utf8_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0 || !text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

void write_whole_file(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw_errno("open " + path.string());
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            throw_errno("write " + path.string());
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw_errno("close " + path.string());
}

std::optional<AppConfig> try_parse(const std::string& text) {
    try {
        return parse_config(text);
    } catch (const ConfigParseError&) {
        return std::nullopt;
    }
}

AppConfig choose_config(const fs::path& data_dir) {
    const auto content = read_utf8_file(data_dir / kConfigFileName);
    if (!content || text::trim(*content).empty()) return AppConfig{};
    if (auto parsed = try_parse(*content)) return *parsed;
    if (const auto backup = read_utf8_file(data_dir / kBackupFileName)) {
        if (auto parsed = try_parse(*backup)) return *parsed;
    }
    logging::logger("config")->warn("config.json 解析失败，使用默认配置");
    return AppConfig{};
}

}  // namespace

AppConfig load_config(const std::filesystem::path& data_dir) {
    AppConfig config = choose_config(data_dir);
    if (config.version == 0) config.version = 1;
    return config;
}

void save_config(const std::filesystem::path& data_dir, const AppConfig& config) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) throw std::system_error(ec, "create " + data_dir.string());
    const fs::path target = data_dir / kConfigFileName;
    if (fs::exists(target, ec)) {
        fs::copy_file(target, data_dir / kBackupFileName, fs::copy_options::overwrite_existing, ec);
    }
    write_whole_file(target, serialize_config_file(config));
}

}  // namespace quillpad::config
