#include "platform/os/system_names.hpp"

#include <windows.h>

#include "platform/os/win32/wide.hpp"

namespace quillpad::platform {
namespace {

// Valid UTF-16 only: a lone surrogate has no UTF-8 form.
std::optional<std::string> utf8_of(const std::wstring& wide) {
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (needed <= 0 && !wide.empty()) return std::nullopt;
    return win32::narrow(wide);
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
    const std::wstring wide_name = win32::widen(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) {
        // Set but empty reads back as 0 with no error.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    if (length >= needed) return std::nullopt;  // changed between the two calls
    value.resize(length);
    return utf8_of(value);
}

std::optional<std::string> host_name() {
    DWORD size = 0;
    GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size) || size == 0) return std::nullopt;
    name.resize(size);
    return utf8_of(name);
}

}  // namespace quillpad::platform
