#pragma once
// JSON text read strictly: a key that occurs twice in one object makes the
// whole document invalid, where nlohmann would silently keep the last one.
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillpad::text {

// Malformed JSON or a repeated key; what() says which.
class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key that occurs twice in one object.
class DuplicateKeyError : public JsonSyntaxError {
public:
    explicit DuplicateKeyError(const std::string& key)
        : JsonSyntaxError("duplicate field `" + key + "`"), key_(key) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// Throws JsonSyntaxError, or DuplicateKeyError for a repeated key.
nlohmann::json parse_json_rejecting_duplicates(std::string_view text);

}  // namespace quillpad::text
