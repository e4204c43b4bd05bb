#pragma once
// Level directives in the form of SPDLOG_LEVEL: comma-separated items, each
// "target=level" or a bare level that sets the default. A target also
// covers its "::" children ("quillpad_lib=debug" covers quillpad_lib::notes);
// the longest matching target wins.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/common.h>

namespace quillpad::logging {

class LevelFilter {
public:
    // Unset, blank or unparsable text gives the default filter: info.
    static LevelFilter parse(std::optional<std::string_view> directives);
    static LevelFilter from_environment();

    spdlog::level::level_enum level_for(std::string_view target) const;

private:
    bool add_directive(std::string_view item);

    spdlog::level::level_enum default_level_ = spdlog::level::info;
    std::vector<std::pair<std::string, spdlog::level::level_enum>> targets_;
};

}  // namespace quillpad::logging
