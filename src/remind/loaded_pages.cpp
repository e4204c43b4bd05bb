#include "remind/loaded_pages.hpp"

namespace quillpad::remind {

void LoadedPages::loaded(const std::string& label) {
    {
        std::lock_guard lock(mutex_);
        labels_.insert(label);
    }
    changed_.notify_all();
}

void LoadedPages::gone(const std::string& label) {
    std::lock_guard lock(mutex_);
    labels_.erase(label);
}

bool LoadedPages::wait_for(const std::string& label, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return labels_.count(label) > 0; });
}

}  // namespace quillpad::remind
