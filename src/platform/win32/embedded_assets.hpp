#pragma once
// The page set compiled into the program (generated from ui/dist at build
// time by cmake/embed_assets.cmake, as for the GTK back end).
#include <cstddef>
#include <span>
#include <string_view>

namespace quillpad::platform::win32 {

struct EmbeddedAsset {
    const char* name;  // path inside the page set, e.g. "index.html"
    const char* mime_type;
    const unsigned char* data;
    std::size_t size;
};

std::span<const EmbeddedAsset> embedded_assets();

}  // namespace quillpad::platform::win32
