#include "text/strict_json.hpp"

#include <set>
#include <string>
#include <vector>

namespace quillpad::text {

using nlohmann::json;

json parse_json_rejecting_duplicates(std::string_view text) {
    // nlohmann ends the text at a NUL byte and would not see what follows;
    // JSON has no place for a raw one anyway.
    if (text.find('\0') != std::string_view::npos) throw JsonSyntaxError("NUL byte in JSON text");
    // One set of seen keys per open object; arrays push nothing because
    // their elements are not keyed.
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto watch_keys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            open_objects.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            open_objects.pop_back();
        } else if (event == json::parse_event_t::key && !open_objects.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!open_objects.back().insert(key).second && duplicate.empty()) duplicate = key;
        }
        return true;
    };
    json result;
    try {
        result = json::parse(text.begin(), text.end(), watch_keys);
    } catch (const json::exception& e) {
        throw JsonSyntaxError(e.what());
    }
    if (!duplicate.empty()) throw DuplicateKeyError(duplicate);
    return result;
}

}  // namespace quillpad::text
