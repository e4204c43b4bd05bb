/*
 * Builds the error text once, at construction, so that display() and what() just return a stored
 * string.
 */
#include "commands/app_error.hpp"

namespace quillpad::commands {

namespace {
const char* prefix(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Config: return "配置错误: ";
        case ErrorKind::Db: return "数据库错误: ";
        case ErrorKind::Window: return "窗口错误: ";
        case ErrorKind::Sync: return "同步错误: ";
        case ErrorKind::Vault: return "加密错误: ";
        case ErrorKind::Io: return "IO 错误: ";
        case ErrorKind::Other: return "";
    }
    return "";
}
}  // namespace

// Members are initialised in declaration order, so message_ is already filled when display_ reads
// it; the parameter has been moved from by then.
AppError::AppError(ErrorKind kind, std::string message)
    : kind_(kind), message_(std::move(message)), display_(prefix(kind) + message_) {}

// On Linux, ENOENT gives "No such file or directory (os error 2)".
AppError AppError::io(const std::error_code& code) {
    return {ErrorKind::Io, code.message() + " (os error " + std::to_string(code.value()) + ")"};
}

}  // namespace quillpad::commands
