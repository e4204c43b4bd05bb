#include "templates/template_folder.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "commands/app_error.hpp"
#include "logging/logging.hpp"
#include "platform/os/bounded_file.hpp"
#include "text/utf8.hpp"

namespace quillpad::templates {
namespace {

using platform::BoundedReadResult;
using Directory = base::Handle<DIR, closedir>;

[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::vector<std::string> entry_names(int folder_fd) {
    // The stream gets its own descriptor: closing it must not close the folder's.
    const int fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw_errno("dup");
    Directory stream(::fdopendir(fd));
    if (!stream) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "fdopendir");
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) names.emplace_back(entry->d_name);
    if (errno != 0) throw_errno("readdir");
    return names;
}

std::string read_failure(const platform::BoundedRead& read) {
    switch (read.result) {
        case BoundedReadResult::NotRegular: return "not a regular file";
        case BoundedReadResult::TooLarge:
            return fmt::format("file too large ({} bytes, at most {})", read.size, kMaxTemplateBytes);
        default: return commands::AppError::io(read.error).message();
    }
}

void warn(const char* what, const std::filesystem::path& path, const std::string& why) {
    logging::logger("templates")->warn("{} {}: {}", what, quoted(path.string()), why);
}

}  // namespace

TemplateFolder list_template_folder(const std::filesystem::path& dir) {
    TemplateFolder folder{dir, base::FileDescriptor(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), {}};
    if (!folder.fd) throw_errno("open");
    folder.names = entry_names(folder.fd.get());
    return folder;
}

bool is_template_name(const std::string& name) {
    static const std::string suffix = ".note.json";
    return text::is_valid_utf8(name) && name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<TemplateFile> read_template(const TemplateFolder& folder, const std::string& name) {
    const auto path = folder.dir / name;
    const auto read = platform::read_bounded_file(folder.fd.get(), name, kMaxTemplateBytes);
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
