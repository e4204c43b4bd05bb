#pragma once
// Names the system gives: environment variables and this computer's name,
// as UTF-8 (read through the wide calls on Windows, never the code page).
#include <optional>
#include <string>

namespace quillpad::platform {

// The variable's value; nothing when it is not set (or, on Windows, not
// valid UTF-16).
std::optional<std::string> environment_variable(const std::string& name);

// The host name (POSIX) or the computer's DNS host name (Windows); nothing
// when the system gives none.
std::optional<std::string> host_name();

}  // namespace quillpad::platform
