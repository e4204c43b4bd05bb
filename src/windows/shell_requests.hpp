#pragma once
// Window requests whose failure the caller deliberately drops: the window may
// be gone already, and the next event or request puts things right.
#include <string>
#include <string_view>

#include "logging/best_effort.hpp"
#include "platform/shell.hpp"

namespace quillpad::windows {

template <class Request>
void drop_failure(std::string_view what, Request&& request) {
    logging::best_effort("windows", what, std::forward<Request>(request));
}

inline bool window_exists(platform::Shell& shell, const std::string& label) {
    bool exists = false;
    drop_failure("look up " + label, [&] { exists = shell.has_window(label); });
    return exists;
}

}  // namespace quillpad::windows
