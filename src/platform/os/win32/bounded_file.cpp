#include "platform/os/bounded_file.hpp"

#include <windows.h>

#include <optional>

#include "platform/os/win32/owned_handle.hpp"
#include "platform/os/win32/wide.hpp"

namespace quillpad::platform {
namespace {

BoundedRead failed(DWORD error) {
    return {BoundedReadResult::Failed, {}, 0, {static_cast<int>(error), std::system_category()}};
}

BoundedRead not_regular() { return {BoundedReadResult::NotRegular, {}, 0, {}}; }

bool is_refused_kind(DWORD attributes, SymbolicLinks links) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return true;
    return links == SymbolicLinks::Refuse && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}


// The kind and size of what is open decide before any byte is read.
std::optional<BoundedRead> refusal(HANDLE file, SymbolicLinks links, uint64_t max_bytes) {
    if (GetFileType(file) != FILE_TYPE_DISK) return not_regular();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return failed(GetLastError());
    if (is_refused_kind(info.dwFileAttributes, links)) return not_regular();
    const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_bytes) return BoundedRead{BoundedReadResult::TooLarge, {}, size, {}};
    return std::nullopt;
}

// Reads to the end, but never more than one byte past the cap: a file that
// grew after it was looked at is caught without reading all of it.
BoundedRead read_to_end(HANDLE file, uint64_t max_bytes) {
    std::string bytes;
    char chunk[64 * 1024];
    while (bytes.size() <= max_bytes) {
        DWORD n = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) return failed(GetLastError());
        if (n == 0) {
            const uint64_t size = bytes.size();
            return {BoundedReadResult::Read, std::move(bytes), size, {}};
        }
        bytes.append(chunk, n);
    }
    return {BoundedReadResult::TooLarge, {}, bytes.size(), {}};
}

}  // namespace

BoundedRead read_bounded_file(const std::filesystem::path& file, uint64_t max_bytes, SymbolicLinks links) {
    const std::wstring name = win32::extended_path(std::filesystem::absolute(file));
    // Looked at before opening, so a folder or a link is refused unopened.
    WIN32_FILE_ATTRIBUTE_DATA look{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &look)) return failed(GetLastError());
    if (is_refused_kind(look.dwFileAttributes, links)) return not_regular();
    // BACKUP_SEMANTICS opens a folder swapped in since the look, so that it is
    // refused below rather than failing; OPEN_REPARSE_POINT opens a link
    // itself instead of what it points at.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN |
                        (links == SymbolicLinks::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const win32::OwnedHandle handle(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, flags, nullptr));
    if (!handle) return failed(GetLastError());
    if (auto refused = refusal(handle.get(), links, max_bytes)) return *refused;
    return read_to_end(handle.get(), max_bytes);
}

}  // namespace quillpad::platform
