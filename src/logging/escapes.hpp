#pragma once
// What a thread entry does with an exception: log it and carry on, because
// an exception leaving a thread ends the whole process.
#include <functional>
#include <string_view>

namespace quillpad::logging {

// Runs `body`; whatever it throws is logged at WARN under the module's
// target, naming `what`. True when `body` returned normally.
bool log_what_escapes(std::string_view module, std::string_view what,
                      const std::function<void()>& body) noexcept;

}  // namespace quillpad::logging
