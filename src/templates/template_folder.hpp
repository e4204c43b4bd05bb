#pragma once
// The administrator's folder of template files, read as hostile input:
// only regular files directly inside it, under a size cap, and every file
// that cannot be used is skipped with a WARN line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/folder.hpp"
#include "templates/template_file.hpp"

namespace quillpad::templates {

// A template file larger than this is skipped unread.
inline constexpr uint64_t kMaxTemplateBytes = 16 * 1024 * 1024;

struct TemplateFolder {
    std::filesystem::path dir;
    platform::Folder handle;
    std::vector<std::string> names;  // every entry but "." and "..", in listing order
};

// Opens and lists the folder; throws std::system_error.
TemplateFolder list_template_folder(const std::filesystem::path& dir);

// A valid UTF-8 name ending in ".note.json" (case-sensitive).
bool is_template_name(const std::string& name);

// The template in `name`, or nothing when it cannot be read or parsed (the
// reason is logged with the quoted path).
std::optional<TemplateFile> read_template(const TemplateFolder& folder, const std::string& name);

// `text` between double quotes, with quotes, backslashes and control
// characters escaped, so a hostile name cannot break a log line.
std::string quoted(const std::string& text);

}  // namespace quillpad::templates
