#pragma once
// The page set compiled into the program (generated from ui/dist at build time).
#include <cstddef>
#include <span>
#include <string_view>

namespace quillpad::platform::gtk {

struct EmbeddedAsset {
    const char* name;  // path inside the page set, e.g. "index.html"
    const char* mime_type;
    const unsigned char* data;
    std::size_t size;
};

std::span<const EmbeddedAsset> embedded_assets();

// The asset at `name`, or nullptr.
const EmbeddedAsset* find_embedded_asset(std::string_view name);

}  // namespace quillpad::platform::gtk
