#pragma once
// What the fuzz targets share: turning a broken promise into a crash that
// libFuzzer keeps as a reproducer.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillpad::fuzz {

// Stops the run with `what` when `holds` is false: a reader broke its rule.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string_view as_text(const unsigned char* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quillpad::fuzz
