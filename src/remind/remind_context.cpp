#include "remind/remind_context.hpp"

#include <thread>

#include "logging/escapes.hpp"

namespace quillpad::remind {

void run_later(std::chrono::milliseconds delay, std::function<void()> task) {
    try {
        std::thread([delay, task = std::move(task)] {
            std::this_thread::sleep_for(delay);
            logging::log_what_escapes("remind", "delayed reminder step", task);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the page rings its own fallback chime.
    }
}

}  // namespace quillpad::remind
