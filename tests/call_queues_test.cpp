// Command calls of the pages: in order per window, windows side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/call_queues.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// A call that records that it ran; a test waits on `ran`.
struct Signal {
    std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
    std::shared_future<void> ran = promise->get_future().share();
    std::function<void()> call() const {
        return [promise = promise] { promise->set_value(); };
    }
    bool arrives() const { return ran.wait_for(kPatience) == std::future_status::ready; }
};

}  // namespace

// A slider drag: every movement stores, and the last one sent must be what stays.
TEST(CallQueuesConcurrent, PatchBurstOfOneWindowStoresTheLastValueSent) {
    TestApp app;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    platform::CallQueues queues;
    for (int round = 0; round < 20; ++round) {
        double last = 0;
        for (int step = 0; step < 60; ++step) {
            last = 0.3 + 0.01 * ((round + step) % 70);
            queues.submit("note-" + id, [&app, id, last] {
                app.shell.call("patch_note_meta_cmd", {{"id", id}, {"patch", {{"opacity", last}}}});
            });
        }
        Signal burst_done;
        queues.submit("note-" + id, burst_done.call());
        ASSERT_TRUE(burst_done.arrives()) << "round " << round;
        EXPECT_DOUBLE_EQ(app.ok("get_note_cmd", {{"id", id}})["opacity"].get<double>(), last)
            << "round " << round;
    }
}

// More long calls than a small fixed pool has threads, each in its own window.
TEST(CallQueuesConcurrent, LongCallsHoldUpOnlyTheirOwnWindow) {
    platform::CallQueues queues;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::vector<Signal> behind_long(8);
    for (int window = 0; window < 8; ++window) {
        queues.submit("note-" + std::to_string(window), [released] { released.wait(); });
        queues.submit("note-" + std::to_string(window), behind_long[window].call());
    }
    Signal other;
    queues.submit("settings", other.call());
    EXPECT_TRUE(other.arrives());
    for (const auto& waiting : behind_long)
        EXPECT_EQ(waiting.ran.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    release->set_value();
    for (const auto& waiting : behind_long) EXPECT_TRUE(waiting.arrives());
}

TEST(CallQueuesConcurrent, ACallThatThrowsLeavesTheNextCallsOfItsWindowRunning) {
    platform::CallQueues queues;
    queues.submit("note-a", [] { throw std::runtime_error("boom"); });
    queues.submit("note-a", [] { throw 7; });
    Signal next;
    queues.submit("note-a", next.call());
    EXPECT_TRUE(next.arrives());
}
