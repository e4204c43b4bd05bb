// The process entry behind wWinMain on Windows: settles which process is the
// one instance, builds the Win32 shell and the application, runs start-up
// once the event loop is ready and returns the loop's exit code. The
// counterpart of run.cpp.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/application.hpp"
#include "app/second_start.hpp"
#include "instance/win32/win_guard.hpp"
#include "logging/logging.hpp"
#include "platform/os/data_folder.hpp"
#include "platform/win32/missing_runtime.hpp"
#include "platform/win32/start_failure.hpp"
#include "platform/win32/webview_loader.hpp"
#include "platform/win32/win32_shell.hpp"

namespace quillpad {
namespace {

namespace win32 = platform::win32;

// Second starts that arrive before start-up is done wait for it, so a
// second start never finds a half-built instance.
struct SecondStarts {
    app::Application* application = nullptr;
    int waiting = 0;

    void arrived() {
        if (application) return app::on_second_start(*application->context());
        ++waiting;
    }
    void ready(app::Application& started) {
        application = &started;
        for (; waiting > 0; --waiting) app::on_second_start(*started.context());
    }
};

// Before the browser and logging: a second start ends here. Nothing, with
// the code to end with, when this process is not to run on.
std::optional<instance::win32::Claim> claim_data_folder(SecondStarts& second_starts,
                                                        std::filesystem::path& data_folder, int& exit_code) {
    using instance::win32::Outcome;
    try {
        data_folder = platform::resolve_data_folder();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillpad: %s\n", error.what());
        win32::show_start_failure("找不到数据文件夹，程序不会启动。");
        exit_code = 1;
        return std::nullopt;
    }
    auto claim = instance::win32::claim_instance(
        instance::win32::guard_names(data_folder), instance::win32::own_request(), nullptr,
        [&second_starts](const instance::win32::Request&) { second_starts.arrived(); });
    if (claim.outcome == Outcome::Primary || claim.outcome == Outcome::Unprotected) return claim;
    exit_code = 0;
    return std::nullopt;
}

// The browser keeps its profile beside a portable program.
void keep_web_view_data_beside_program() {
    if (const auto folder = platform::portable_webview_dir())
        SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", folder->c_str());
}

// Without a runtime nothing is opened in the data folder but the log.
std::unique_ptr<win32::Win32Shell> open_shell(const std::filesystem::path& data_folder, int& exit_code) {
    try {
        return std::make_unique<win32::Win32Shell>();
    } catch (const win32::WebViewUnavailable& error) {
        exit_code = win32::report_missing_runtime(data_folder, error.what());
        return nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while building Quillpad: %s\n", error.what());
    }
    exit_code = 1;
    return nullptr;
}

}  // namespace

int run() {
    int exit_code = 0;
    SecondStarts second_starts;
    std::filesystem::path data_folder;
    auto claim = claim_data_folder(second_starts, data_folder, exit_code);
    if (!claim) return exit_code;
    keep_web_view_data_beside_program();
    // Neither is ever destroyed: the worker threads keep using both until
    // the process ends.
    win32::Win32Shell* shell = open_shell(data_folder, exit_code).release();
    if (!shell) return exit_code;
    try {
        auto* application = new app::Application(*shell);
        shell->on_session_end([application] {
            logging::logger("app")->info("Windows 会话结束，正在退出");
            application->quit(app::kTrayQuitWatchdog);
        });
        const int code = shell->run([shell, application, &second_starts] {
            application->start_or_end([&] { second_starts.ready(*application); });
        });
        application->end_process(code);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while building Quillpad: %s\n", error.what());
        return 1;
    }
}

}  // namespace quillpad
