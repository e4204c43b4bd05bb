// The process entry behind main(): settles which process is the one instance,
// builds the GTK shell and the application, runs start-up once the event loop
// is ready and returns the loop's exit code.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/application.hpp"
#include "app/second_start.hpp"
#include "instance/guard.hpp"
#include "instance/request_server.hpp"
#include "platform/gtk/fd_watch.hpp"
#include "platform/gtk/gtk_shell.hpp"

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

}  // namespace

int run() {
    // Before the display and logging: a second start ends here.
    auto claim = instance::claim_instance(instance::own_request());
    if (!claim) return 0;
    try {
        // Neither is ever destroyed: the worker threads keep using both until
        // the process ends, and tearing them down under the workers' feet
        // corrupts the heap on the way out.
        auto* shell = new platform::gtk::GtkShell();
        auto* application = new app::Application(*shell);
        const int code = shell->run([shell, application, &claim] {
            try {
                application->startup();
                serve_second_starts(*claim, *shell, *application);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "Failed to setup app: %s\n", error.what());
                shell->exit_loop(1);
            }
        });
        // Workers are still running: end here rather than run static
        // destructors under them, once the last log lines are written.
        application->flush_log();
        std::fflush(nullptr);
        std::_Exit(code);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while building Quillpad: %s\n", error.what());
        return 1;
    }
}

}  // namespace quillpad
