#pragma once
// A fresh folder for one test whose name holds Chinese characters and a
// space, so every test also checks that paths reach Windows as UTF-16.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/os/win32/wide.hpp"

namespace quillpad::testing {

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        static unsigned counter = 0;
        path_ = std::filesystem::path(base) /
                (L"便签 测试 " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                 L"-" + std::to_wstring(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // Through the extended path: a test file named NUL is removed as a
        // file, not taken for the device.
        std::filesystem::remove_all(platform::win32::extended_path(path_), ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace quillpad::testing
