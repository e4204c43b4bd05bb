#pragma once
// A step whose failure is ignored on purpose still leaves a trace: one line
// naming what failed and why, under the module's logger.
#include <exception>
#include <string_view>

#include <spdlog/common.h>

namespace quillpad::logging {

void ignored_failure(std::string_view module, std::string_view what, std::string_view why,
                     spdlog::level::level_enum level = spdlog::level::debug);

// Runs `step`; whatever it throws is logged at debug level and dropped.
template <class Step>
void best_effort(std::string_view module, std::string_view what, Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception& e) {
        ignored_failure(module, what, e.what());
    } catch (...) {
        ignored_failure(module, what, "unknown error");
    }
}

}  // namespace quillpad::logging
