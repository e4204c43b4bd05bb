#pragma once
// Runs the command calls of the pages: the calls of one window one after
// another in the order they arrived, different windows side by side.
#include <functional>
#include <memory>
#include <string>

namespace quillpad::platform {

class CallQueues {
public:
    CallQueues();
    CallQueues(const CallQueues&) = delete;
    CallQueues& operator=(const CallQueues&) = delete;

    // Queues `call` behind the earlier calls of `label`. A label with calls
    // waiting has a thread of its own, which ends when its queue runs dry, so
    // a long call (an Argon2 run, a sync pass) holds up only its own window.
    // What a call throws is logged. Throws std::system_error when no thread
    // can be started for an idle label; the call is then dropped.
    void submit(const std::string& label, std::function<void()> call);

    struct Queues;

private:
    // Shared with the threads, which are detached: a call still waiting on a
    // window request when the loop ends must not hold up the end of the process.
    std::shared_ptr<Queues> queues_;
};

}  // namespace quillpad::platform
