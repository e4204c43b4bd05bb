#pragma once
// Start at logon on Windows: a value of the current user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run) that names the
// executable, quoted, with no arguments.
#include <filesystem>

namespace quillpad::platform::win32 {

inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"com.vexmora.quillpad";

// Writes or removes the value; removing a missing one succeeds. Throws
// std::system_error.
void set_run_entry(bool enabled, const std::filesystem::path& executable);

// True when the value is there and names `executable` (compared without
// regard to case, as Windows compares paths).
bool run_entry_names(const std::filesystem::path& executable);

}  // namespace quillpad::platform::win32
