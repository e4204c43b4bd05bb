// The process entry behind main(): builds the GTK shell and the application,
// runs start-up once the event loop is ready and returns the loop's exit code.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/application.hpp"
#include "platform/gtk/gtk_shell.hpp"

namespace quillpad {

int run() {
    try {
        // Neither is ever destroyed: the worker threads keep using both until
        // the process ends, and tearing them down under the workers' feet
        // corrupts the heap on the way out.
        auto* shell = new platform::gtk::GtkShell();
        auto* application = new app::Application(*shell);
        const int code = shell->run([shell, application] {
            try {
                application->startup();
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
