#pragma once
// Sets and clears environment variables for a test, through the same calls
// the program reads them with (the wide ones on Windows).
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/win32/wide.hpp"
#else
#include <cstdlib>
#endif

namespace quillpad::testing {

inline void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
    SetEnvironmentVariableW(platform::win32::widen(name).c_str(), platform::win32::widen(value).c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unset_env(const std::string& name) {
#ifdef _WIN32
    SetEnvironmentVariableW(platform::win32::widen(name).c_str(), nullptr);
#else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace quillpad::testing
