#include "platform/os/data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/os/executable.hpp"

namespace quillpad::platform {

namespace fs = std::filesystem;

std::optional<fs::path> executable_path() {
    // A path can be longer than MAX_PATH; the call says so by filling the buffer.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<fs::path> installed_data_folder() {
    PWSTR roaming = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &roaming);
    std::optional<fs::path> folder;
    if (SUCCEEDED(result) && roaming && *roaming) folder = fs::path(roaming) / kAppIdentifier;
    CoTaskMemFree(roaming);
    return folder;
}

}  // namespace quillpad::platform
