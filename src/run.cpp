// The process entry behind main(): settles which process is the one instance,
// builds the GTK shell and the application, runs start-up once the event loop
// is ready and returns the loop's exit code.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/application.hpp"
#include "app/second_start.hpp"
#include "instance/guard.hpp"
#include "instance/request_server.hpp"
#include "platform/gtk/fd_watch.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/start_failure.hpp"
#include "platform/os/data_folder.hpp"

namespace quillpad {
namespace {

// Requests wait in the socket's queue until start-up is done, so a second
// start never finds a half-built instance.
void serve_second_starts(instance::PrimaryClaim& claim, platform::gtk::GtkShell& shell,
                         app::Application& application) {
    if (!claim.listener) return;
    instance::MainLoop loop{platform::gtk::watch_readable,
                            [&shell](std::function<void()> task) { shell.run_on_main(std::move(task)); }};
    instance::serve_requests(std::move(claim.listener), std::move(loop),
                             [&application](const std::vector<std::string>&, const std::string&) {
                                 app::on_second_start(*application.context());
                             });
}

// Before the display and logging: a second start ends here, and so does a
// start that cannot make sure it is alone on its data folder.
// Nothing, with the code to end with, when this process is not to run on.
std::optional<instance::PrimaryClaim> claim_data_folder(int& exit_code) {
    using Kind = instance::ClaimOutcome::Kind;
    std::filesystem::path data_folder;
    try {
        data_folder = platform::resolve_data_folder();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillpad: %s\n", error.what());
        platform::gtk::show_start_failure("找不到数据文件夹（未设置 HOME），程序不会启动。");
        exit_code = 1;
        return std::nullopt;
    }
    auto outcome = instance::claim_instance(instance::own_request(), data_folder);
    if (outcome.kind == Kind::Primary) return std::move(outcome.claim);
    exit_code = outcome.kind == Kind::Refused ? 1 : 0;
    if (outcome.kind == Kind::Refused) platform::gtk::show_start_failure(outcome.reason);
    return std::nullopt;
}

}  // namespace

int run() {
    int exit_code = 0;
    auto claim = claim_data_folder(exit_code);
    if (!claim) return exit_code;
    try {
        // Neither is ever destroyed: the worker threads keep using both until
        // the process ends, and tearing them down under the workers' feet
        // corrupts the heap on the way out.
        auto* shell = new platform::gtk::GtkShell();
        auto* application = new app::Application(*shell);
        shell->on_end_signals([application](int signal) { application->quit_on_signal(signal); });
        const int code = shell->run([shell, application, &claim] {
            application->start_or_end([&] { serve_second_starts(*claim, *shell, *application); });
        });
        application->end_process(code);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while building Quillpad: %s\n", error.what());
        return 1;
    }
}

}  // namespace quillpad
