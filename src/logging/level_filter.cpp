#include "logging/level_filter.hpp"

#include <algorithm>
#include <cctype>

#include "platform/os/system_names.hpp"

namespace quillpad::logging {
namespace {

using spdlog::level::level_enum;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<level_enum> parse_level(std::string_view text) {
    std::string lower(trim(text));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, level_enum> names[] = {
        {"trace", level_enum::trace}, {"debug", level_enum::debug}, {"info", level_enum::info},
        {"warn", level_enum::warn},   {"warning", level_enum::warn}, {"error", level_enum::err},
        {"off", level_enum::off}};
    for (const auto& [name, level] : names) {
        if (lower == name) return level;
    }
    return std::nullopt;
}

bool covers(std::string_view directive_target, std::string_view target) {
    if (!target.starts_with(directive_target)) return false;
    const auto rest = target.substr(directive_target.size());
    return rest.empty() || rest.starts_with("::");
}

// The non-blank comma-separated items.
std::vector<std::string_view> split_items(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = std::min(text.find(',', start), text.size());
        const auto item = trim(text.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

}  // namespace

LevelFilter LevelFilter::parse(std::optional<std::string_view> directives) {
    LevelFilter filter;
    if (!directives) return filter;
    for (const auto item : split_items(*directives)) {
        if (!filter.add_directive(item)) return LevelFilter{};
    }
    return filter;
}

bool LevelFilter::add_directive(std::string_view item) {
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) {
        const auto level = parse_level(item);
        if (level) default_level_ = *level;
        return level.has_value();
    }
    const auto target = trim(item.substr(0, eq));
    const auto level = parse_level(item.substr(eq + 1));
    if (target.empty() || !level) return false;
    targets_.emplace_back(std::string(target), *level);
    return true;
}

LevelFilter LevelFilter::from_environment() {
    const auto value = platform::environment_variable("SPDLOG_LEVEL");
    return parse(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

level_enum LevelFilter::level_for(std::string_view target) const {
    level_enum chosen = default_level_;
    std::size_t best_length = 0;
    for (const auto& [directive_target, level] : targets_) {
        if (covers(directive_target, target) && directive_target.size() >= best_length) {
            chosen = level;
            best_length = directive_target.size();
        }
    }
    return chosen;
}

}  // namespace quillpad::logging
