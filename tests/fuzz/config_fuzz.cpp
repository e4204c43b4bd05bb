// Must never crash, leak or throw anything but the parse error on any
// config.json, nor accept a document it cannot write back and read the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.hpp"
#include "fuzz_check.hpp"

using namespace quillpad;

namespace {

std::filesystem::path data_dir() {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("quillpad-config-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const auto text = fuzz::as_text(data, size);
    std::optional<config::AppConfig> parsed;
    try {
        parsed = config::parse_config(text);
    } catch (const config::ConfigParseError&) {
    }
    if (parsed) {
        const auto written = config::serialize_config_file(*parsed);
        fuzz::require(config::parse_config(written) == *parsed, "written form reads back the same");
    }

    // The file as start-up reads it: with no backup, an accepted document is
    // used as parsed (version 0 read as 1), anything else gives the defaults.
    write_file(data_dir() / config::kConfigFileName, text);
    const auto loaded = config::load_config(data_dir());
    if (parsed) {
        if (parsed->version == 0) parsed->version = 1;
        fuzz::require(loaded == *parsed, "load uses what the parser accepted");
    } else {
        fuzz::require(loaded == config::AppConfig{}, "load falls back to the defaults");
    }
    return 0;
}
