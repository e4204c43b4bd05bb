#include "config/device_name.hpp"

#include "platform/os/system_names.hpp"
#include "text/unicode_space.hpp"
#include "text/utf8.hpp"

namespace quillpad::config {
namespace {

std::optional<std::string> valid_utf8_or_nothing(const std::optional<std::string>& text) {
    if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
    return text;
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
    return choose_device_name(configured, valid_utf8_or_nothing(platform::environment_variable("COMPUTERNAME")),
                              valid_utf8_or_nothing(platform::host_name()));
}

}  // namespace quillpad::config
