#pragma once
#include <filesystem>

namespace quillpad::platform::gtk {

// This program's executable (for the autostart entry).
std::filesystem::path executable_path();

}  // namespace quillpad::platform::gtk
