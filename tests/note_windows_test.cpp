// Note windows: attributes, commands, events and the rectangle sweeper.
#include <gtest/gtest.h>

#include <thread>

#include "notes/repository.hpp"
#include "test_app.hpp"
#include "windows/note_windows.hpp"
#include "windows/rect_sweeper.hpp"
#include "test_latch.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(NoteWindowOptions, SizeAndPlacementTable) {
    struct Case {
        std::optional<double> x, y, w, h;
        double want_x, want_y, want_w, want_h;
    };
    const Case cases[] = {
        {10, 20, std::nullopt, std::nullopt, 10, 20, 300, 340},
        {10, 20, 100, 500, 10, 20, 220, 500},
        {10, std::nullopt, 400, 100, 120, 120, 400, 180},
        {std::nullopt, std::nullopt, 500, std::nullopt, 120, 120, 300, 340},
    };
    for (const auto& c : cases) {
        notes::Note n;
        n.id = "abc";
        n.x = c.x, n.y = c.y, n.width = c.w, n.height = c.h;
        const auto o = windows::note_window_options(n);
        EXPECT_EQ(*o.x, c.want_x);
        EXPECT_EQ(*o.y, c.want_y);
        EXPECT_EQ(o.width, c.want_w);
        EXPECT_EQ(o.height, c.want_h);
    }
    notes::Note pinned;
    pinned.id = "p";
    pinned.pinned = true;
    const auto o = windows::note_window_options(pinned);
    EXPECT_EQ(o.label, "note-p");
    EXPECT_EQ(o.title, "便签");
    EXPECT_TRUE(o.always_on_top);
    EXPECT_FALSE(o.visible || o.decorations || o.shadow || o.centered);
    EXPECT_TRUE(o.transparent && o.skip_taskbar && o.resizable);
    EXPECT_EQ(o.min_width, 220);
    EXPECT_EQ(o.min_height, 180);
}

namespace {

struct Windows : ::testing::Test {
    TestApp app;
    std::string id = app.ok("list_notes_cmd")[0]["id"];
    std::string label = "note-" + id;
    Clock::time_point t0 = Clock::now();

    Json stored() { return app.ok("get_note_cmd", {{"id", id}}); }
    void report_move(double x, double y, Clock::time_point at) {
        app.shell.move_window(label, x, y);
        windows::record_window_rect(app.ctx().windows, label, true, at);
    }
    void sweep(Clock::time_point at) { windows::sweep_settled_rects(app.ctx().windows, at); }
};

}  // namespace

TEST_F(Windows, ReadyShowsAndFocusesAndSetsOnTopFromThePin) {
    app.exec("UPDATE notes SET pinned=1");
    app.ok("note_ready_cmd", {{"id", id}});
    const auto& w = app.shell.window(label);
    EXPECT_TRUE(w.visible && w.focused && w.on_top);
    app.ok("hide_all_notes_cmd");
    EXPECT_FALSE(app.shell.window(label).visible);
    app.ok("note_ready_cmd", {{"id", id}});
    EXPECT_TRUE(app.shell.window(label).visible);
    EXPECT_TRUE(app.ok("note_ready_cmd", {{"id", "missing"}}).is_null());
}

TEST_F(Windows, OpenNoteRefusesMissingAndDeletedNotes) {
    EXPECT_EQ(app.error("open_note_cmd", {{"id", "missing"}}), "便签不存在");
    app.ok("open_note_cmd", {{"id", id}});
    EXPECT_TRUE(app.shell.window(label).visible);
    app.exec("UPDATE notes SET deleted=1");
    EXPECT_EQ(app.error("open_note_cmd", {{"id", id}}), "便签已删除");
}

TEST_F(Windows, ConcurrentOpensOfOneNoteCreateItsWindowOnce) {
    constexpr int kOpeners = 4;
    app.shell.lookup_delay = milliseconds(2);
    for (int round = 0; round < 50; ++round) {
        app.shell.destroy(label);
        quillpad::testing::Latch start(kOpeners);
        std::vector<platform::CommandReply> replies(kOpeners);
        std::vector<std::thread> openers;
        for (auto& reply : replies)
            openers.emplace_back([&] {
                start.arrive_and_wait();
                reply = app.shell.call("open_note_cmd", {{"id", id}});
            });
        for (auto& opener : openers) opener.join();
        for (const auto& reply : replies) ASSERT_TRUE(reply.ok) << reply.error;
        ASSERT_TRUE(app.shell.has_window(label));
    }
}

TEST_F(Windows, HideAllTouchesNoteWindowsOnlyAndShowAllRecreates) {
    app.ok("open_settings_cmd");
    app.shell.show("settings");
    app.ok("note_ready_cmd", {{"id", id}});
    app.ok("hide_all_notes_cmd");
    EXPECT_FALSE(app.shell.window(label).visible);
    EXPECT_TRUE(app.shell.window("settings").visible);
    app.shell.destroy(label);
    app.ok("show_all_notes_cmd");
    EXPECT_TRUE(app.shell.has_window(label));
}

TEST_F(Windows, CloseRequestHidesInsteadOfClosing) {
    app.shell.show(label);
    EXPECT_TRUE(app.shell.send_window_event({label, platform::WindowEventKind::CloseRequested}));
    EXPECT_TRUE(app.shell.has_window(label));
    EXPECT_FALSE(app.shell.window(label).visible);
    EXPECT_FALSE(app.shell.send_window_event({"settings", platform::WindowEventKind::CloseRequested}));
}

TEST_F(Windows, ADragIsStoredOnceAfterItRests) {
    app.exec("UPDATE notes SET updated_at=1, device='before'");
    report_move(400, 300, t0);
    report_move(410, 310, t0 + milliseconds(100));
    sweep(t0 + milliseconds(340));  // last event only 240 ms old
    EXPECT_EQ(stored()["x"], 148.0);
    sweep(t0 + milliseconds(350));
    auto n = stored();
    EXPECT_EQ(n["x"], 410.0);
    EXPECT_EQ(n["y"], 310.0);
    EXPECT_NE(n["updatedAt"], 1);
    EXPECT_EQ(n["device"], "before");
    EXPECT_TRUE(app.shell.events_named("note://changed").empty());
    app.exec("UPDATE notes SET x=0");
    sweep(t0 + milliseconds(1000));  // nothing pending any more
    EXPECT_EQ(stored()["x"], 0.0);
}

TEST_F(Windows, ResizeBelowTheMinimumStoresTheMinimumAndScaleIsDividedOut) {
    auto& w = app.shell.window(label);
    w.scale = 2;
    w.width = 150, w.height = 100;
    windows::record_window_rect(app.ctx().windows, label, false, t0);
    sweep(t0 + milliseconds(250));
    auto n = stored();
    EXPECT_EQ(n["width"], 220.0);
    EXPECT_EQ(n["height"], 180.0);
    EXPECT_EQ(n["x"], 148.0);
}

TEST_F(Windows, ACollapsedStripIsNeverStored) {
    app.exec("UPDATE notes SET collapsed=1, edge='left', x=0, y=100, width=8, height=240");
    report_move(500, 500, t0);
    sweep(t0 + milliseconds(300));
    auto n = stored();
    EXPECT_EQ(n["x"], 0.0);
    EXPECT_TRUE(n["collapsed"]);
}

TEST_F(Windows, FailedQueriesDropTheEvent) {
    app.shell.failing_labels.insert(label);
    windows::record_window_rect(app.ctx().windows, label, true, t0);
    app.shell.failing_labels.clear();
    sweep(t0 + milliseconds(300));
    EXPECT_EQ(stored()["x"], 148.0);
}

TEST_F(Windows, ConcurrentSweepAndContentSaveOfOneNoteBothSurvive) {
    for (int round = 0; round < 100; ++round) {
        const std::string text = "round " + std::to_string(round);
        const double x = 200 + round;
        report_move(x, 300, t0);
        std::thread sweeper([&] { sweep(t0 + windows::kSettleTime); });
        app.ok("save_note_content_cmd", {{"id", id}, {"content", text}});
        sweeper.join();
        const auto n = stored();
        ASSERT_EQ(n["content"], text);
        ASSERT_EQ(n["x"], x);
    }
}
