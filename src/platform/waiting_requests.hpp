#pragma once
// The window requests other threads wait on while a shell's main loop runs
// them. A request is answered by whoever takes it first: the main loop
// running it, or the loop's end failing it with ShellError.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace quillpad::platform {

class WaitingRequests {
public:
    // Queues a function for the main loop, never running it inline.
    using Post = std::function<void(std::function<void()>)>;

    WaitingRequests();

    // Hands `task` to `post` and waits until the main loop has run it; what
    // it throws is rethrown here. After the loop has ended (or when it ends
    // while the request waits) it throws ShellError and `task` never runs.
    void run_and_wait(const std::function<void()>& task, const Post& post) const;

    // Called on the main thread once its loop has returned.
    void loop_ended();

    struct Requests;

private:
    std::shared_ptr<Requests> requests_;
};

// Runs `fn` through `run_and_wait` (a shell's main-thread runner) and gives
// back what it returned.
template <typename RunAndWait, typename F>
auto call_through(const RunAndWait& run_and_wait, F&& fn) -> std::invoke_result_t<F> {
    using Result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<Result>) {
        run_and_wait(fn);
    } else {
        std::optional<Result> result;
        run_and_wait([&] { result.emplace(fn()); });
        return std::move(*result);
    }
}

}  // namespace quillpad::platform
