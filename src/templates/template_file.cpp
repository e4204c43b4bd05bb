#include "templates/template_file.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "text/strict_json.hpp"

namespace quillpad::templates {
namespace {

using nlohmann::json;

// The members in the order the array form lists them.
constexpr const char* kMembers[] = {"name", "content", "todo", "color", "fontSize"};
constexpr std::size_t kMemberCount = std::size(kMembers);

[[noreturn]] void wrong(const std::string& member, const char* expected) {
    throw TemplateParseError("`" + member + "` must be " + expected);
}

std::string string_of(const json& v, const char* member) {
    if (!v.is_string()) wrong(member, "a string");
    return v.get<std::string>();
}

bool bool_of(const json& v, const char* member) {
    if (!v.is_boolean()) wrong(member, "a boolean");
    return v.get<bool>();
}

// A whole number from 0 to 2^32 - 1 written without a fraction or exponent.
uint32_t u32_of(const json& v, const char* member) {
    const bool fits = v.is_number_unsigned() &&
                      v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
    if (!fits) wrong(member, "an unsigned 32-bit integer");
    return static_cast<uint32_t>(v.get<uint64_t>());
}

void apply(TemplateFile& t, std::size_t member, const json& v) {
    switch (member) {
        case 0: t.name = string_of(v, kMembers[0]); break;
        case 1: t.content = string_of(v, kMembers[1]); break;
        case 2: t.todo = bool_of(v, kMembers[2]); break;
        case 3: t.color = string_of(v, kMembers[3]); break;
        case 4: t.font_size = u32_of(v, kMembers[4]); break;
    }
}

TemplateFile from_object(const json& object) {
    if (!object.contains("name")) throw TemplateParseError("missing field `name`");
    TemplateFile t;
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const auto found = object.find(kMembers[i]);
        if (found != object.end()) apply(t, i, *found);
    }
    return t;
}

TemplateFile from_array(const json& array) {
    if (array.empty() || array.size() > kMemberCount)
        throw TemplateParseError("an array template holds 1 to 5 values, not " +
                                 std::to_string(array.size()));
    TemplateFile t;
    for (std::size_t i = 0; i < array.size(); ++i) apply(t, i, array[i]);
    return t;
}

}  // namespace

TemplateFile parse_template_file(std::string_view bytes) {
    // The JSON reader would skip a byte-order mark; a template must not have one.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") throw TemplateParseError("byte-order mark before the value");
    json value;
    try {
        value = text::parse_json_rejecting_duplicates(bytes);
    } catch (const text::JsonSyntaxError& e) {
        throw TemplateParseError(e.what());
    }
    if (value.is_object()) return from_object(value);
    if (value.is_array()) return from_array(value);
    throw TemplateParseError("a template is a JSON object or array");
}

}  // namespace quillpad::templates
