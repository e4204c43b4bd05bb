#pragma once
// How often a page or the browser is brought back after a crash: a few times
// a minute, so that a page that crashes as it loads does not spin for ever.
#include <chrono>
#include <deque>

namespace quillpad::platform::win32 {

class CrashBudget {
public:
    static constexpr int kPerMinute = 3;

    // True when another restart may be made now (and counts it).
    bool allow(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        while (!recent_.empty() && now - recent_.front() >= std::chrono::minutes(1)) recent_.pop_front();
        if (recent_.size() >= kPerMinute) return false;
        recent_.push_back(now);
        return true;
    }

private:
    std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace quillpad::platform::win32
