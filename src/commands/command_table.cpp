/*
 * Runs commands by name and turns their results and errors into replies. dispatch finds the
 * command, checks the declared arguments in order with check_argument, and calls the handler only
 * when all of them pass; the first bad one ends the call. Arguments the command did not declare
 * are passed on unchecked. The arg_ readers at the end are meant for handlers and lean on those
 * checks having run.
 */
#include "commands/command_table.hpp"

#include <limits>

#include "commands/app_error.hpp"
#include "logging/logging.hpp"

namespace quillpad::commands {

namespace {

const char* type_name(ArgType type) {
    switch (type) {
        case ArgType::String: return "a string";
        case ArgType::Integer: return "an integer";
        case ArgType::Number: return "a number";
        case ArgType::Boolean: return "a boolean";
        case ArgType::Object: return "an object";
    }
    return "a value";
}

bool has_type(const nlohmann::json& value, ArgType type) {
    switch (type) {
        case ArgType::String: return value.is_string();
        // A plain integer test would let 9223372036854775808 through, and arg_integer would then
        // wrap it.
        case ArgType::Integer: return is_int64(value);
        // Whole numbers pass as well, because is_number covers integer and floating values.
        case ArgType::Number: return value.is_number();
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Object: return value.is_object();
    }
    return false;
}

std::string argument_error(const std::string& command, const std::string& key,
                           const std::string& detail) {
    return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// Empty when the argument is acceptable, else the error text.
std::string check_argument(const std::string& command, const ArgSpec& spec,
                           const nlohmann::json& args) {
    const auto found = args.find(spec.key);
    // Null counts as missing, so a required key sent as null is reported as missing, not as a
    // wrong type.
    if (found == args.end() || found->is_null()) {
        if (spec.optional) return {};
        return argument_error(command, spec.key, "missing required key " + spec.key);
    }
    if (!has_type(*found, spec.type))
        return argument_error(command, spec.key,
                              std::string("invalid type: expected ") + type_name(spec.type));
    // The type has matched by now, so a check on an Object argument can look up members straight
    // away.
    if (spec.check) {
        try {
            spec.check(*found);
        } catch (const ArgumentError& e) {
            return argument_error(command, spec.key, e.what());
        }
    }
    return {};
}

}  // namespace

// The parser stores non-negative integers as unsigned, so being unsigned is no reason to refuse: 5
// passes, 9223372036854775807 passes, and one more fails. 1.0 is a floating value and fails too.
bool is_int64(const nlohmann::json& value) {
    return value.is_number_integer() &&
           !(value.is_number_unsigned() &&
             value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()));
}

void CommandTable::add(CommandSpec spec) {
    // The key is a separate copy, so the stored spec keeps its own name after the moves. Adding a
    // name again replaces the earlier command.
    auto name = spec.name;
    commands_.insert_or_assign(std::move(name), std::move(spec));
}

platform::CommandReply CommandTable::dispatch(const std::string& name,
                                              const nlohmann::json& args) const {
    const auto found = commands_.find(name);
    if (found == commands_.end())
        return platform::CommandReply::failure("command " + name + " not found");
    const CommandSpec& spec = found->second;
    logging::logger("commands")->debug("{}", name);
    // Null stands for no arguments. The empty object is static so that the reference below can
    // bind to it without copying either value.
    static const nlohmann::json kNoArgs = nlohmann::json::object();
    const nlohmann::json& given = args.is_null() ? kNoArgs : args;
    if (!given.is_object())
        return platform::CommandReply::failure("invalid args for command `" + name +
                                               "`: expected an object");
    for (const auto& arg : spec.args) {
        if (auto error = check_argument(name, arg, given); !error.empty())
            return platform::CommandReply::failure(error);
    }
    try {
        return platform::CommandReply::success(spec.handler(given));
    } catch (const AppError& e) {
        // This handler must stand before the one for std::exception, the base of AppError. Such
        // errors reach the page with their kind's prefix and are not logged here, unlike the
        // others below.
        return platform::CommandReply::failure(e.display());
    } catch (const std::exception& e) {
        logging::logger("commands")->error("{} failed: {}", name, e.what());
        return platform::CommandReply::failure(e.what());
    }
}

// at() throws when the key is absent, so this suits required arguments; optional ones need
// arg_optional_string.
std::string arg_string(const nlohmann::json& args, const std::string& key) {
    return args.at(key).get<std::string>();
}

std::optional<std::string> arg_optional_string(const nlohmann::json& args,
                                               const std::string& key) {
    // Missing and null give the same nullopt, matching what check_argument accepts for an optional
    // argument.
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return std::nullopt;
    return found->get<std::string>();
}

int64_t arg_integer(const nlohmann::json& args, const std::string& key) {
    return args.at(key).get<int64_t>();
}

std::optional<int64_t> arg_optional_integer(const nlohmann::json& args, const std::string& key) {
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return std::nullopt;
    return found->get<int64_t>();
}

}  // namespace quillpad::commands
