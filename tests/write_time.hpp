#pragma once
// A file's or folder's modification time, read and set exactly, as a
// copier that keeps times does. On Windows the C library rounds times to
// seconds and cannot open a folder for them, so both go through a handle
// opened with backup semantics, at FILETIME's 100 ns.
#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillpad::testing {

#ifdef _WIN32
namespace detail {

// FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970.
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

inline HANDLE open_for_times(const std::filesystem::path& path, DWORD access) {
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::system_error(int(GetLastError()), std::system_category(), "open for its time");
    return handle;
}

}  // namespace detail
#endif

inline std::filesystem::file_time_type write_time(const std::filesystem::path& path) {
#ifdef _WIN32
    using namespace std::chrono;
    HANDLE handle = detail::open_for_times(path, FILE_READ_ATTRIBUTES);
    FILETIME stamp{};
    const bool read = GetFileTime(handle, nullptr, nullptr, &stamp);
    CloseHandle(handle);
    if (!read) throw std::system_error(int(GetLastError()), std::system_category(), "read the time");
    const int64_t ticks = int64_t((uint64_t(stamp.dwHighDateTime) << 32) | stamp.dwLowDateTime);
    const sys_time<nanoseconds> since_1970{nanoseconds((ticks - detail::kTicksTo1970) * 100)};
    return file_clock::from_sys(since_1970);
#else
    return std::filesystem::last_write_time(path);
#endif
}

inline void set_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
#ifdef _WIN32
    using namespace std::chrono;
    const auto since_1970 = duration_cast<nanoseconds>(file_clock::to_sys(time).time_since_epoch()).count();
    const uint64_t ticks = uint64_t(since_1970 / 100 + detail::kTicksTo1970);
    const FILETIME stamp{DWORD(ticks), DWORD(ticks >> 32)};
    HANDLE handle = detail::open_for_times(path, FILE_WRITE_ATTRIBUTES);
    const bool set = SetFileTime(handle, nullptr, nullptr, &stamp);
    const auto error = GetLastError();
    CloseHandle(handle);
    if (!set) throw std::system_error(int(error), std::system_category(), "set the time");
#else
    std::filesystem::last_write_time(path, time);
#endif
}

}  // namespace quillpad::testing
