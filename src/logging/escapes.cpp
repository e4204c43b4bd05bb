#include "logging/escapes.hpp"

#include <exception>
#include <string>

#include "logging/logging.hpp"

namespace quillpad::logging {
namespace {

void warn_escaped(std::string_view module, std::string_view what, std::string_view detail) noexcept {
    try {
        logger(module)->warn("{} 抛出异常: {}", what, detail);
    } catch (...) {
        // Nowhere left to report to; the caller still goes on.
    }
}

}  // namespace

bool log_what_escapes(std::string_view module, std::string_view what,
                      const std::function<void()>& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        warn_escaped(module, what, e.what());
    } catch (...) {
        warn_escaped(module, what, "未知异常");
    }
    return false;
}

}  // namespace quillpad::logging
