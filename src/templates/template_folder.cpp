#include "templates/template_folder.hpp"

#include <system_error>

#include <fmt/format.h>

#include "commands/app_error.hpp"
#include "logging/logging.hpp"
#include "platform/os/files.hpp"
#include "text/utf8.hpp"

namespace quillpad::templates {
namespace {

using platform::BoundedReadResult;

std::string read_failure(const platform::BoundedRead& read) {
    switch (read.result) {
        case BoundedReadResult::NotRegular: return "not a regular file";
        case BoundedReadResult::TooLarge:
            return fmt::format("file too large ({} bytes, at most {})", read.size, kMaxTemplateBytes);
        default: return commands::AppError::io(read.error).message();
    }
}

void warn(const char* what, const std::filesystem::path& path, const std::string& why) {
    logging::logger("templates")->warn("{} {}: {}", what, quoted(platform::path_to_utf8(path)), why);
}

}  // namespace

TemplateFolder list_template_folder(const std::filesystem::path& dir) {
    TemplateFolder folder{dir, platform::Folder::open(dir, platform::SymbolicLinks::Follow), {}};
    if (!folder.handle) throw std::system_error(folder.handle.open_error(), "open");
    std::error_code error;
    for (auto& entry : folder.handle.list(error)) folder.names.push_back(std::move(entry.name));
    if (error) throw std::system_error(error, "readdir");
    return folder;
}

bool is_template_name(const std::string& name) {
    static const std::string suffix = ".note.json";
    return text::is_valid_utf8(name) && name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<TemplateFile> read_template(const TemplateFolder& folder, const std::string& name) {
    const auto path = folder.dir / platform::path_from_utf8(name);
    const auto read = folder.handle.read(name, kMaxTemplateBytes, platform::SymbolicLinks::Follow);
    if (read.result != BoundedReadResult::Read) {
        warn("读取模板失败", path, read_failure(read));
        return std::nullopt;
    }
    try {
        return parse_template_file(read.bytes);
    } catch (const TemplateParseError& e) {
        warn("模板解析失败", path, e.what());
        return std::nullopt;
    }
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte == 0x7f) out += fmt::format("\\u{{{:x}}}", byte);
                else out += c;
        }
    }
    return out + "\"";
}

}  // namespace quillpad::templates
