#pragma once
// Which reminder pages have finished loading. A window's page loads long
// after the window exists when the web process is still starting (at
// start-up), so the fired event waits for the page rather than a fixed time.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>


namespace quillpad::remind {

class LoadedPages {
public:
    void loaded(const std::string& label);
    void gone(const std::string& label);
    // True once the label's page has loaded; false when `timeout` passed first.
    bool wait_for(const std::string& label, std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> labels_;
};

}  // namespace quillpad::remind
