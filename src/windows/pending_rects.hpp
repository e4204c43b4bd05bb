#pragma once
// The last rectangle reported for each window, waiting to settle before it
// is stored. Guarded by its own lock, never held with another.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quillpad::windows {

struct PendingRect {
    std::chrono::steady_clock::time_point time;
    double x = 0, y = 0, w = 0, h = 0;  // logical pixels
    bool moved = false;                  // the last event was a move, not a resize
};

class PendingRects {
public:
    void record(const std::string& label, const PendingRect& rect) {
        std::lock_guard lock(mutex_);
        rects_[label] = rect;
    }

    // Removes and returns the entries recorded at least `settle` before `now`.
    std::vector<std::pair<std::string, PendingRect>> take_settled(
        std::chrono::steady_clock::time_point now, std::chrono::milliseconds settle) {
        std::vector<std::pair<std::string, PendingRect>> due;
        std::lock_guard lock(mutex_);
        for (auto it = rects_.begin(); it != rects_.end();) {
            if (now - it->second.time >= settle) {
                due.emplace_back(it->first, it->second);
                it = rects_.erase(it);
            } else {
                ++it;
            }
        }
        return due;
    }

private:
    std::mutex mutex_;
    std::map<std::string, PendingRect> rects_;
};

}  // namespace quillpad::windows
