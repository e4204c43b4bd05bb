#include "platform/command_call.hpp"

#include "text/strict_json.hpp"

namespace quillpad::platform {
namespace {

// Duplicate keys are refused as config.json refuses them; the lenient parse
// only recovers the command's name for the error text.
CommandReply duplicate_key_reply(const std::string& request_json, const std::string& key) {
    const auto lenient = nlohmann::json::parse(request_json, nullptr, false);
    std::string command = "?";
    if (lenient.is_object() && lenient.contains("command") && lenient["command"].is_string())
        command = lenient["command"].get<std::string>();
    return CommandReply::failure("invalid args for command `" + command + "`: duplicate field `" +
                                 key + "`");
}

}  // namespace

CommandReply run_command_call(const CommandHandler& handler, const std::string& request_json) {
    nlohmann::json request;
    try {
        request = text::parse_json_rejecting_duplicates(request_json);
    } catch (const text::DuplicateKeyError& e) {
        return duplicate_key_reply(request_json, e.key());
    } catch (const text::JsonSyntaxError&) {
        // Answered below as a malformed call.
    }
    if (!request.is_object() || !request.contains("command") || !request["command"].is_string())
        return CommandReply::failure("命令格式错误: 需要 {command, args}");
    nlohmann::json args = request.value("args", nlohmann::json::object());
    if (args.is_null()) args = nlohmann::json::object();
    if (!handler) return CommandReply::failure("命令处理程序未就绪");
    try {
        return handler(request["command"].get<std::string>(), args);
    } catch (const std::exception& error) {
        return CommandReply::failure(error.what());
    } catch (...) {
        return CommandReply::failure("命令执行失败");
    }
}

}  // namespace quillpad::platform
