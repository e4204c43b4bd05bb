#pragma once
// Window requests whose failure the caller deliberately drops.
#include <string>

#include "platform/shell.hpp"

namespace quillpad::windows {

template <class Request>
void drop_failure(Request&& request) {
    try {
        request();
    } catch (...) {
    }
}

inline bool window_exists(platform::Shell& shell, const std::string& label) {
    bool exists = false;
    drop_failure([&] { exists = shell.has_window(label); });
    return exists;
}

}  // namespace quillpad::windows
