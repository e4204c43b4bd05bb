#pragma once
// The data folder holds note text, so only its owner may read it: the folder
// is 0700 and every file the program keeps there 0600. Each file is created
// with that mode rather than by narrowing the process umask, which would
// also make the sync folder's record files and the autostart entry private.
#include <filesystem>
#include <functional>
#include <string_view>

namespace quillpad::platform {

// Creates `dir` and its missing parents; `dir` itself ends up without group
// and other permissions (an existing folder is tightened). Throws
// std::system_error.
void make_private_folder(const std::filesystem::path& dir);

// Creates `file` empty with mode 0600 when it is missing and tightens an
// existing one. Throws std::system_error.
void make_private_file(const std::filesystem::path& file);

// Takes group and other permissions off `path` when it exists; failures are
// ignored (a file the program cannot tighten is still usable).
void tighten_if_present(const std::filesystem::path& path) noexcept;

// rename(2). Throws std::system_error.
void rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
using RenameStep = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Writes `bytes` to a new 0600 file beside `target`, flushes it to disk,
// renames it over `target` and flushes the folder, so a crash at any point
// leaves the old file or the new one, never a blank or partial one. The
// temporary file is removed when a step fails. Throws std::system_error.
void replace_file(const std::filesystem::path& target, std::string_view bytes,
                  const RenameStep& rename = rename_file);

}  // namespace quillpad::platform
