#pragma once
// Files in a folder that several computers write at once: each writes a
// temporary file of its own and moves it into place in one step, and reads
// only small regular files, never through a symbolic link.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/folder.hpp"

namespace quillpad::sync {

// `dir` itself, never a symbolic link standing in for it; check it with
// operator bool (open_error() says why it failed).
platform::Folder open_folder(const std::filesystem::path& dir);

// Writes `bytes` as `name` inside `folder`. With `replace` an existing file
// of that name is replaced (a link of that name, never what it points to);
// without it an existing file wins and false is returned: the file is moved
// into place without replacing (renameat2(RENAME_NOREPLACE), MoveFileExW),
// needing no hard links, or where the file system cannot do that created
// exclusively (logged). Throws commands::AppError: Io when the temporary
// file cannot be written, Sync when it cannot be moved into place; either
// way the temporary file is gone.
bool place_file(const platform::Folder& folder, const std::string& name, const std::string& bytes, bool replace);

// The bytes of `name` inside `folder` when it is a regular file of at most
// `max_bytes`; nothing when it is missing, a link, a device or larger.
std::optional<std::string> read_small_file(const platform::Folder& folder, const std::string& name,
                                           int64_t max_bytes);

}  // namespace quillpad::sync
