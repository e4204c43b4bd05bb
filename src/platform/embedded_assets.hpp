#pragma once
// The page set compiled into the program (generated from ui/dist at build
// time by cmake/embed_assets.cmake into the window back end's library).
#include <cstddef>
#include <span>
#include <string_view>

namespace quillpad::platform {

struct EmbeddedAsset {
    const char* name;  // path inside the page set, e.g. "index.html"
    const char* mime_type;
    const unsigned char* data;
    std::size_t size;
};

std::span<const EmbeddedAsset> embedded_assets();

// The asset at `name`, or nullptr.
inline const EmbeddedAsset* find_embedded_asset(std::string_view name) {
    for (const EmbeddedAsset& asset : embedded_assets())
        if (name == asset.name) return &asset;
    return nullptr;
}

}  // namespace quillpad::platform
