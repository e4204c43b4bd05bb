#pragma once
// The one error type of every command, and the text a page is shown for it.
#include <exception>
#include <string>
#include <system_error>

namespace quillpad::commands {

enum class ErrorKind { Config, Db, Window, Sync, Vault, Io, Other };

class AppError : public std::exception {
public:
    AppError(ErrorKind kind, std::string message);

    static AppError config(std::string message) { return {ErrorKind::Config, std::move(message)}; }
    static AppError db(std::string message) { return {ErrorKind::Db, std::move(message)}; }
    static AppError window(std::string message) { return {ErrorKind::Window, std::move(message)}; }
    static AppError sync(std::string message) { return {ErrorKind::Sync, std::move(message)}; }
    static AppError vault(std::string message) { return {ErrorKind::Vault, std::move(message)}; }
    static AppError other(std::string message) { return {ErrorKind::Other, std::move(message)}; }
    // The system's description followed by its numeric code.
    static AppError io(const std::error_code& code);

    ErrorKind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // Prefix by kind ("数据库错误: " ...) and the message; Other has no prefix.
    const std::string& display() const { return display_; }
    const char* what() const noexcept override { return display_.c_str(); }

private:
    ErrorKind kind_;
    std::string message_;
    std::string display_;
};

}  // namespace quillpad::commands
