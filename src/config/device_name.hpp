#pragma once
// The name under which this computer signs the notes it changes.
#include <optional>
#include <string>

namespace quillpad::config {

// The configured name trimmed if anything is left; else COMPUTERNAME as it
// is (when set and valid UTF-8); else the host name; else "unknown".
std::string device_name(const std::string& configured);

// The same choice with the environment and host name passed in.
std::string choose_device_name(const std::string& configured,
                               const std::optional<std::string>& computer_name_env,
                               const std::optional<std::string>& host_name);

}  // namespace quillpad::config
