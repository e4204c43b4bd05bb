#include "platform/win32/missing_runtime.hpp"

#include <windows.h>

#include <cstdio>
#include <exception>

#include "logging/logging.hpp"

namespace quillpad::platform::win32 {
namespace {

void log_missing_runtime(const std::filesystem::path& data_folder, const std::string& detail) {
    try {
        logging::LoggingGuard guard = logging::init_logging(data_folder);
        logging::logger("shell")->error("缺少 WebView2 运行时，程序不会启动: {}", detail);
        guard.flush();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillpad: no log for the missing WebView2 runtime: %s\n", error.what());
    }
}

}  // namespace

std::wstring missing_runtime_text() {
    return L"Tacklo Quillpad 需要 Microsoft Edge WebView2 运行时来显示便签，但这台电脑上没有找到它。\n\n"
           L"请打开微软的 WebView2 下载页面，下载并安装“常青版（Evergreen）”运行时：\n"
           L"https://developer.microsoft.com/zh-cn/microsoft-edge/webview2/\n\n"
           L"安装完成后，重新启动 Tacklo Quillpad。";
}

int report_missing_runtime(const std::filesystem::path& data_folder, const std::string& detail) {
    std::fprintf(stderr, "Quillpad: WebView2 runtime unavailable: %s\n", detail.c_str());
    log_missing_runtime(data_folder, detail);
    MessageBoxW(nullptr, missing_runtime_text().c_str(), L"Tacklo Quillpad",
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
    return 1;
}

}  // namespace quillpad::platform::win32
