#include "platform/os/win32/run_entry.hpp"

#include <windows.h>

#include <string>
#include <system_error>

namespace quillpad::platform::win32 {
namespace {

std::wstring command_for(const std::filesystem::path& executable) { return L"\"" + executable.native() + L"\""; }

void check(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS) throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

}  // namespace

void set_run_entry(bool enabled, const std::filesystem::path& executable) {
    HKEY key = nullptr;
    check(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
          "open the Run key");
    LSTATUS status = ERROR_SUCCESS;
    if (enabled) {
        const std::wstring command = command_for(executable);
        status = RegSetValueExW(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, kRunValueName);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    check(status, enabled ? "write the Run entry" : "remove the Run entry");
}

bool run_entry_names(const std::filesystem::path& executable) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return false;
    value.resize(wcsnlen(value.c_str(), value.size()));
    const std::wstring expected = command_for(executable);
    return CompareStringOrdinal(value.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace quillpad::platform::win32
