#include "remind/remind_context.hpp"

#include <thread>

#include "logging/escapes.hpp"

namespace quillpad::remind {

void run_when_page_ready(LoadedPages& pages, const std::string& label, std::function<void()> task) {
    try {
        std::thread([&pages, label, task = std::move(task)] {
            pages.wait_for(label, kPageLoadTimeout);
            std::this_thread::sleep_for(kFiredEventDelay);
            logging::log_what_escapes("remind", "delayed reminder step", task);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the page rings its own fallback chime.
    }
}

}  // namespace quillpad::remind
