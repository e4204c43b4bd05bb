#include "platform/os/folder.hpp"

#include <windows.h>

#include <vector>

#include "platform/os/win32/owned_handle.hpp"
#include "platform/os/win32/wide.hpp"

// Windows has no calls relative to an open folder, so entries are reached by
// the folder's path joined with a checked entry name. The folder's handle
// is held without FILE_SHARE_DELETE, so while it is open nobody can rename
// or remove the folder: the path keeps naming the folder that was opened.
namespace quillpad::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opens a folder at all, and a link itself rather than what it points at.
constexpr DWORD kOpenItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }
EntryOutcome failed() { return {EntryResult::Failed, last_error()}; }
EntryOutcome invalid_name() {
    return {EntryResult::Failed, {ERROR_INVALID_NAME, std::system_category()}};
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970; the
// stamp is compared with the clock, so it counts from 1970 as on POSIX.
int64_t nanoseconds(int64_t ticks) { return (ticks - 116444736000000000LL) * 100; }
int64_t ticks_of(const FILETIME& time) { return (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

bool is_regular(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

bool is_plain_folder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<BY_HANDLE_FILE_INFORMATION> information(const std::wstring& path) {
    const win32::OwnedHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                                nullptr, OPEN_EXISTING, kOpenItself, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    return info;
}

EntryVersion version_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            nanoseconds(ticks_of(info.ftLastWriteTime)),
            (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool write_fully(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Names in one block of a directory listing, with the versions of the
// regular files among them.
void add_entries(const unsigned char* block, std::vector<FolderEntry>& out) {
    for (;;) {
        const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(block);
        const std::wstring_view wide(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if (wide != L"." && wide != L"..") {
            FolderEntry entry{win32::narrow(wide), std::nullopt};
            if (is_regular(info->FileAttributes))
                entry.regular = EntryVersion{info->EndOfFile.QuadPart, nanoseconds(info->LastWriteTime.QuadPart),
                                             uint64_t(info->FileId.QuadPart)};
            out.push_back(std::move(entry));
        }
        if (info->NextEntryOffset == 0) return;
        block += info->NextEntryOffset;
    }
}

}  // namespace

struct Folder::State {
    std::filesystem::path dir;
    win32::OwnedHandle handle;

    // The entry's full path; nothing for a name that is not one entry's
    // (or not UTF-8).
    std::optional<std::filesystem::path> entry_path(const std::string& name) const {
        if (!is_entry_name(name)) return std::nullopt;
        try {
            return dir / win32::path_from_utf8(name);
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
    std::optional<std::wstring> entry(const std::string& name) const {
        const auto path = entry_path(name);
        if (!path) return std::nullopt;
        return win32::extended_path(*path);
    }
};

Folder::Folder(std::unique_ptr<State> state, std::error_code error)
    : state_(std::move(state)), open_error_(error) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;
Folder::operator bool() const { return state_ && state_->handle; }

Folder Folder::open(const std::filesystem::path& dir, SymbolicLinks links) {
    const auto absolute = std::filesystem::absolute(dir);
    const DWORD flags = links == SymbolicLinks::Refuse ? kOpenItself : FILE_FLAG_BACKUP_SEMANTICS;
    std::unique_ptr<State> state(new State{
        absolute, win32::OwnedHandle(CreateFileW(win32::extended_path(absolute).c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags,
                                                 nullptr))});
    if (!state->handle) return Folder(nullptr, last_error());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(state->handle.get(), &info)) return Folder(nullptr, last_error());
    const bool usable = links == SymbolicLinks::Refuse ? is_plain_folder(info.dwFileAttributes)
                                                       : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!usable) return Folder(nullptr, {ERROR_DIRECTORY, std::system_category()});
    return Folder(std::move(state), {});
}

std::vector<FolderEntry> Folder::list(std::error_code& error) const {
    std::vector<FolderEntry> out;
    error.clear();
    // 8-byte aligned, as the records in it are.
    std::vector<uint64_t> buffer(8192);
    const DWORD size = DWORD(buffer.size() * sizeof(uint64_t));
    auto kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(state_->handle.get(), kind, buffer.data(), size)) {
        add_entries(reinterpret_cast<const unsigned char*>(buffer.data()), out);
        kind = FileIdBothDirectoryInfo;
    }
    if (GetLastError() != ERROR_NO_MORE_FILES) error = last_error();
    return out;
}

std::optional<EntryVersion> Folder::regular_file(const std::string& name) const {
    const auto path = state_->entry(name);
    if (!path) return std::nullopt;
    const auto info = information(*path);
    if (!info || !is_regular(info->dwFileAttributes)) return std::nullopt;
    return version_of(*info);
}

BoundedRead Folder::read(const std::string& name, uint64_t max_bytes, SymbolicLinks links) const {
    const auto path = state_->entry_path(name);
    if (!path) return {BoundedReadResult::Failed, {}, 0, invalid_name().error};
    return read_bounded_file(*path, max_bytes, links);
}

EntryOutcome Folder::create(const std::string& name, std::string_view bytes) const {
    const auto path = state_->entry(name);
    if (!path) return invalid_name();
    EntryOutcome outcome{EntryResult::Done, {}};
    {
        // OPEN_REPARSE_POINT: a link of that name counts as taken, never as
        // a way to make its target.
        const win32::OwnedHandle file(CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                  nullptr, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file) return name_taken(GetLastError()) ? EntryOutcome{EntryResult::NameTaken, last_error()} : failed();
        if (write_fully(file.get(), bytes)) return outcome;
        outcome = failed();
    }
    DeleteFileW(path->c_str());  // a full disk must not fill up with halves
    return outcome;
}

EntryOutcome Folder::move(const std::string& from, const std::string& to, Replace replace) const {
    const auto source = state_->entry(from);
    const auto target = state_->entry(to);
    if (!source || !target) return invalid_name();
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace == Replace::Existing ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(source->c_str(), target->c_str(), flags))
        return {EntryResult::Done, {}};
    if (replace == Replace::Never && name_taken(GetLastError())) return {EntryResult::NameTaken, last_error()};
    return failed();
}

std::error_code Folder::remove(const std::string& name) const {
    const auto path = state_->entry(name);
    if (!path) return invalid_name().error;
    return DeleteFileW(path->c_str()) ? std::error_code{} : last_error();
}

std::optional<EntryVersion> folder_version(const std::filesystem::path& dir) {
    const auto info = information(win32::extended_path(std::filesystem::absolute(dir)));
    if (!info || !is_plain_folder(info->dwFileAttributes)) return std::nullopt;
    return version_of(*info);
}

// Opening the folder for adding files asks the folder's access list itself,
// which its read-only attribute (ignored for folders) would not.
bool may_add_entries(const std::filesystem::path& dir) {
    const win32::OwnedHandle handle(CreateFileW(win32::extended_path(std::filesystem::absolute(dir)).c_str(),
                                                FILE_ADD_FILE | FILE_TRAVERSE, kShareAll, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return bool(handle);
}

}  // namespace quillpad::platform
