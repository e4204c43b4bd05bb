#include "platform/gtk/command_call.hpp"

namespace quillpad::platform::gtk {

CommandReply run_command_call(const CommandHandler& handler, const std::string& request_json) {
    const auto request = nlohmann::json::parse(request_json, nullptr, false);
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

}  // namespace quillpad::platform::gtk
