#pragma once
// The one table from command name to handler. Arguments are checked by key
// and JSON type before a handler runs, so a malformed call changes nothing.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shell.hpp"

namespace quillpad::commands {

using Json = nlohmann::ordered_json;

enum class ArgType { String, Integer, Number, Boolean, Object };

// Thrown by record readers when a member has the wrong shape; the table
// turns it into the argument error naming the key and the command.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArgSpec {
    std::string key;
    ArgType type;
    bool optional = false;  // missing and null are accepted
    // Deeper check of a record argument; throws ArgumentError.
    std::function<void(const nlohmann::json&)> check = nullptr;
};

// A handler captures the service it calls; the table knows nothing of it.
using Handler = std::function<Json(const nlohmann::json& args)>;

// A handler running `body` on the service it was registered with.
template <class Service>
Handler bound_to(Service& service, Json (*body)(Service&, const nlohmann::json&)) {
    return [&service, body](const nlohmann::json& args) { return body(service, args); };
}

struct CommandSpec {
    std::string name;
    std::vector<ArgSpec> args;
    Handler handler;
};

class CommandTable {
public:
    void add(CommandSpec spec);
    bool contains(const std::string& name) const { return commands_.count(name) > 0; }
    size_t size() const { return commands_.size(); }
    // Every registered command by name, so tests can hold it to the pages' list.
    const std::map<std::string, CommandSpec>& commands() const { return commands_; }
    // Never throws: every failure becomes the reply's error text.
    platform::CommandReply dispatch(const std::string& name, const nlohmann::json& args) const;

private:
    std::map<std::string, CommandSpec> commands_;
};

// An integer that fits signed 64 bits (nlohmann keeps larger ones unsigned;
// reading them as int64_t would wrap).
bool is_int64(const nlohmann::json& value);

// Readers of argument values, for handlers (the table has checked the types).
std::string arg_string(const nlohmann::json& args, const std::string& key);
std::optional<std::string> arg_optional_string(const nlohmann::json& args, const std::string& key);
int64_t arg_integer(const nlohmann::json& args, const std::string& key);
std::optional<int64_t> arg_optional_integer(const nlohmann::json& args, const std::string& key);

}  // namespace quillpad::commands
