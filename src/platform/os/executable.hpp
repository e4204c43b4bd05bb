#pragma once
// The running program's own file.
#include <filesystem>
#include <optional>

namespace quillpad::platform {

// The executable's absolute path; nothing when the system cannot say.
std::optional<std::filesystem::path> executable_path();

}  // namespace quillpad::platform
