// Must never crash or leak on any template file, nor accept one that does
// not read back the same from its values in either form.
#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "templates/template_file.hpp"
#include "text/utf8.hpp"

using namespace quillpad;

namespace {

// Turns a refusal, which the parser reports by throwing TemplateParseError, into an empty
// optional. An exception of another type is not caught here, so it escapes the fuzz target and
// ends the run.
std::optional<templates::TemplateFile> try_parse(std::string_view bytes) {
    try {
        return templates::parse_template_file(bytes);
    } catch (const templates::TemplateParseError&) {
        return std::nullopt;
    }
}

void check_accepted(std::string_view bytes, const templates::TemplateFile& file) {
    fuzz::require(text::is_valid_utf8(bytes) && !bytes.starts_with("\xEF\xBB\xBF"),
                  "only UTF-8 without a byte-order mark");
    const nlohmann::ordered_json object = {{"name", file.name},
                                           {"content", file.content},
                                           {"todo", file.todo},
                                           {"color", file.color},
                                           {"fontSize", file.font_size}};
    // An empty optional never equals a file, so a refusal fails this check just as a changed value
    // does.
    fuzz::require(try_parse(object.dump()) == file, "its values read back the same");
    auto values = nlohmann::ordered_json::array();
    for (const auto& item : object.items()) values.push_back(item.value());
    fuzz::require(try_parse(values.dump()) == file, "the array form reads the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const auto bytes = fuzz::as_text(data, size);
    if (const auto file = try_parse(bytes)) check_accepted(bytes, *file);
    return 0;
}
