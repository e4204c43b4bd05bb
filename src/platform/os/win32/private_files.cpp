#include "platform/os/private_files.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <memory>
#include <string>
#include <system_error>

#include "platform/os/win32/wide.hpp"

// Windows has no mode bits: a private file or folder has a protected access
// list (nothing inherited from the folder above) that lets only the current
// user in, the counterpart of 0600 and 0700.
namespace quillpad::platform {
namespace {

namespace fs = std::filesystem;
using win32::extended_path;
using win32::path_to_utf8;

[[noreturn]] void throw_last_error(const std::string& what, const fs::path& path) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what + " " + path_to_utf8(path));
}

struct LocalFreeDeleter {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

std::wstring current_user_sid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::unique_ptr<void, HandleCloser> owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    const LocalMemory freed(text);
    return text;
}

// Folders pass the entry on to what is made inside them (OICI).
LocalMemory owner_only_descriptor(bool folder) {
    static const std::wstring sid = current_user_sid();
    if (sid.empty()) throw std::system_error(ERROR_NO_TOKEN, std::system_category(), "current user");
    const std::wstring sddl = std::wstring(L"D:P(A;") + (folder ? L"OICI" : L"") + L";FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "security descriptor");
    return LocalMemory(descriptor);
}

void tighten(const fs::path& path, bool folder) {
    const LocalMemory descriptor = owner_only_descriptor(folder);
    // The descriptor's control carries "protected": nothing is inherited.
    if (!SetFileSecurityW(extended_path(path).c_str(), DACL_SECURITY_INFORMATION, descriptor.get()))
        throw_last_error("restrict", path);
}

void write_all(HANDLE file, std::string_view bytes, const fs::path& path) {
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) throw_last_error("write", path);
        done += written;
    }
}

// A name beside the target that no other save holds: CREATE_NEW never opens
// an existing file, so a clash only means trying the next name.
HANDLE create_temporary(const fs::path& target, fs::path& temp) {
    static std::atomic<unsigned> counter{0};
    const LocalMemory descriptor = owner_only_descriptor(false);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring suffix = L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
        temp = target.parent_path() / (L"." + target.filename().native() + suffix);
        HANDLE file = CreateFileW(extended_path(temp).c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw_last_error("create", temp);
}

void write_durably(const fs::path& temp, HANDLE file, std::string_view bytes) {
    std::unique_ptr<void, HandleCloser> owned(file);
    write_all(file, bytes, temp);
    if (!FlushFileBuffers(file)) throw_last_error("flush", temp);
    if (!CloseHandle(owned.release())) throw_last_error("close", temp);
}

}  // namespace

void make_private_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::system_error(ec, "create " + path_to_utf8(dir));
    tighten(dir, true);
}

void make_private_file(const fs::path& file) {
    const LocalMemory descriptor = owner_only_descriptor(false);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    HANDLE handle = CreateFileW(extended_path(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &attributes, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw_last_error("open", file);
    CloseHandle(handle);
    tighten(file, false);
}

void tighten_if_present(const fs::path& path) noexcept {
    try {
        std::error_code ec;
        const auto status = fs::status(path, ec);
        if (!ec && fs::exists(status)) tighten(path, fs::is_directory(status));
    } catch (const std::exception&) {
    }
}

void rename_file(const fs::path& from, const fs::path& to) {
    // Write-through: the call returns once the new name is on the disk.
    if (!MoveFileExW(extended_path(from).c_str(), extended_path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw_last_error("rename", to);
}

void replace_file(const fs::path& target, std::string_view bytes, const RenameStep& rename) {
    fs::path temp;
    HANDLE file = create_temporary(target, temp);
    try {
        write_durably(temp, file, bytes);
        rename(temp, target);
    } catch (...) {
        DeleteFileW(extended_path(temp).c_str());
        throw;
    }
}

}  // namespace quillpad::platform
