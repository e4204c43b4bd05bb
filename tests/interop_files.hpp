#pragma once
// The folder where the Linux and the Windows suites leave files for each
// other (scripts/test.sh), and the hex text those files hold.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/os/system_names.hpp"

namespace quillpad::testing {

#ifdef _WIN32
inline constexpr const char* kThisSystem = "windows";
inline constexpr const char* kOtherSystem = "linux";
#else
inline constexpr const char* kThisSystem = "linux";
inline constexpr const char* kOtherSystem = "windows";
#endif

inline std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// QUILLPAD_INTEROP_DIR; Wine shows the Linux root as drive Z:.
inline std::optional<std::filesystem::path> interop_dir() {
    auto dir = platform::environment_variable("QUILLPAD_INTEROP_DIR");
    if (!dir || dir->empty()) return std::nullopt;
#ifdef _WIN32
    if (dir->front() == '/') dir = "Z:" + *dir;
#endif
    return std::filesystem::path(std::u8string(dir->begin(), dir->end()));
}

// Only scripts/test.sh's last step insists on the other system's files.
inline bool other_system_required() {
    return platform::environment_variable("QUILLPAD_INTEROP_REQUIRED").has_value();
}

}  // namespace quillpad::testing
