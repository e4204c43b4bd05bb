#include "platform/call_queues.hpp"

#include <pthread.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "logging/escapes.hpp"

namespace quillpad::platform {

// A label has an entry exactly while a thread serves it.
struct CallQueues::Queues {
    std::mutex mutex;
    std::map<std::string, std::deque<std::function<void()>>> waiting;
};

namespace {

// Takes the next call of `label`, or retires its entry when there is none.
std::function<void()> next_call(CallQueues::Queues& queues, const std::string& label) {
    std::lock_guard lock(queues.mutex);
    const auto entry = queues.waiting.find(label);
    if (entry->second.empty()) {
        queues.waiting.erase(entry);
        return nullptr;
    }
    auto call = std::move(entry->second.front());
    entry->second.pop_front();
    return call;
}

void serve(const std::shared_ptr<CallQueues::Queues>& queues, const std::string& label) {
    pthread_setname_np(pthread_self(), "quill-command");
    while (auto call = next_call(*queues, label)) logging::log_what_escapes("commands", "命令线程", call);
}

}  // namespace

CallQueues::CallQueues() : queues_(std::make_shared<Queues>()) {}

void CallQueues::submit(const std::string& label, std::function<void()> call) {
    std::lock_guard lock(queues_->mutex);
    const auto [entry, idle] = queues_->waiting.try_emplace(label);
    entry->second.push_back(std::move(call));
    if (!idle) return;
    try {
        std::thread(serve, queues_, label).detach();
    } catch (const std::system_error&) {
        queues_->waiting.erase(entry);
        throw;
    }
}

}  // namespace quillpad::platform
