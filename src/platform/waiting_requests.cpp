#include "platform/waiting_requests.hpp"

#include <exception>
#include <future>
#include <mutex>
#include <set>

#include "platform/shell.hpp"

namespace quillpad::platform {
namespace {

constexpr const char* kLoopEnded = "事件循环已结束";

struct PendingRequest {
    std::promise<void> done;
};

}  // namespace

struct WaitingRequests::Requests {
    std::mutex mutex;
    bool loop_ended = false;
    std::set<std::shared_ptr<PendingRequest>> waiting;

    void enter(const std::shared_ptr<PendingRequest>& request) {
        std::lock_guard lock(mutex);
        if (loop_ended) throw ShellError(kLoopEnded);
        waiting.insert(request);
    }
    bool take(const std::shared_ptr<PendingRequest>& request) {
        std::lock_guard lock(mutex);
        return waiting.erase(request) > 0;
    }
};

WaitingRequests::WaitingRequests() : requests_(std::make_shared<Requests>()) {}

void WaitingRequests::run_and_wait(const std::function<void()>& task, const Post& post) const {
    auto request = std::make_shared<PendingRequest>();
    auto finished = request->done.get_future();
    requests_->enter(request);
    // `task` lives on the caller's stack only until the request is answered.
    post([requests = requests_, request, &task] {
        if (!requests->take(request)) return;
        try {
            task();
            request->done.set_value();
        } catch (...) {
            request->done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void WaitingRequests::loop_ended() {
    std::set<std::shared_ptr<PendingRequest>> abandoned;
    {
        std::lock_guard lock(requests_->mutex);
        requests_->loop_ended = true;
        abandoned.swap(requests_->waiting);
    }
    for (const auto& request : abandoned)
        request->done.set_exception(std::make_exception_ptr(ShellError(kLoopEnded)));
}

}  // namespace quillpad::platform
