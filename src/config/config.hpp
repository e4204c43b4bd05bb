#pragma once
// The configuration: its records, the strict reading rules shared by
// config.json and the settings commands, and the file form.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillpad::config {

struct GeneralConfig {
    bool auto_start = false;
    std::string hotkey = "Ctrl+Alt+N";
    std::string default_color = "amber";
    std::uint32_t default_font_size = 14;
    double default_opacity = 0.98;
    bool new_note_on_top = false;
    std::string device_name;

    bool operator==(const GeneralConfig&) const = default;
};

struct SyncConfig {
    bool enabled = false;
    std::string dir;
    std::uint64_t interval_sec = 2;

    bool operator==(const SyncConfig&) const = default;
};

struct TemplatesConfig {
    std::string dir;

    bool operator==(const TemplatesConfig&) const = default;
};

struct AppConfig {
    std::uint32_t version = 1;
    GeneralConfig general;
    SyncConfig sync;
    TemplatesConfig templates;

    bool operator==(const AppConfig&) const = default;
};

// A document or command argument that breaks the reading rules. The message
// names the offending member.
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading rules: every member optional (defaults), unknown members skipped;
// a key twice in one object, wrong JSON types, negative, fractional or
// out-of-range integers refused.
AppConfig parse_config(std::string_view text);
AppConfig parse_app_config(const nlohmann::json& value);
GeneralConfig parse_general(const nlohmann::json& value);
SyncConfig parse_sync(const nlohmann::json& value);
TemplatesConfig parse_templates(const nlohmann::json& value);

// JSON objects with the members in file order.
nlohmann::ordered_json to_json(const AppConfig& config);
nlohmann::ordered_json to_json(const GeneralConfig& general);
nlohmann::ordered_json to_json(const SyncConfig& sync);
nlohmann::ordered_json to_json(const TemplatesConfig& templates);

// The text of config.json: two-space indent, no final line break.
std::string serialize_config_file(const AppConfig& config);

}  // namespace quillpad::config
