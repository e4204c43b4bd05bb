#include "config/device_name.hpp"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "text/unicode_space.hpp"
#include "text/utf8.hpp"

namespace quillpad::config {
namespace {

std::optional<std::string> valid_utf8_or_nothing(const char* text) {
    if (text == nullptr || !text::is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> host_name() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return std::nullopt;
    return valid_utf8_or_nothing(buffer);
}

}  // namespace

std::string choose_device_name(const std::string& configured,
                               const std::optional<std::string>& computer_name_env,
                               const std::optional<std::string>& host_name) {
    const auto trimmed = text::trim(configured);
    if (!trimmed.empty()) return std::string(trimmed);
    if (computer_name_env && text::is_valid_utf8(*computer_name_env)) return *computer_name_env;
    if (host_name) return *host_name;
    return "unknown";
}

std::string device_name(const std::string& configured) {
    return choose_device_name(configured, valid_utf8_or_nothing(std::getenv("COMPUTERNAME")), host_name());
}

}  // namespace quillpad::config
