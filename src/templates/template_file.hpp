#pragma once
// One template as the administrator writes it: a JSON object, or an array
// of the same values in order, whose missing members take their defaults.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillpad::templates {

struct TemplateFile {
    std::string name;
    std::string content;
    bool todo = false;
    std::string color = "blue";
    uint32_t font_size = 14;

    bool operator==(const TemplateFile&) const = default;
};

// Why a file is not a template; what() is the reason logged with its path.
class TemplateParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the bytes of a template file: UTF-8 JSON with nothing but white
// space around the value. A byte-order mark, a member given twice or a
// value of the wrong kind rejects it; members of other names are ignored.
TemplateFile parse_template_file(std::string_view bytes);

}  // namespace quillpad::templates
