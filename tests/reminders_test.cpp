// Reminders: the due-check pass, the reminder window, the scheduler's sleep
// and wake-up, and the set / snooze / dismiss commands.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <sstream>
#include <thread>

#include <spdlog/sinks/ostream_sink.h>

#include "logging/logging.hpp"
#include "notes/repository.hpp"
#include "remind/reminder_store.hpp"
#include "remind/reminder_window.hpp"
#include "remind/scheduler.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;
using std::chrono::milliseconds;

namespace {

constexpr int64_t kNow = 1'700'000'000'000;
constexpr int64_t kMinute = 60'000;

struct Reminders : ::testing::Test {
    TestApp app;
    int64_t clock = kNow;
    std::vector<std::string> awaited_pages;  // each remind://fired that waited for its page

    Reminders() {
        app.ctx().notes.now = [this] { return clock; };
        app.ctx().reminders.when_page_ready = [this](const std::string& label, std::function<void()> task) {
            awaited_pages.push_back(label);
            task();
        };
    }

    std::string new_note(int64_t created_at) {
        const std::string id = app.ok("create_note_cmd", {{"opts", Json::object()}})["id"];
        app.exec("UPDATE notes SET created_at=" + std::to_string(created_at) + " WHERE id='" + id + "'");
        return id;
    }
    void remind(const std::string& id, Json at) { app.ok("set_reminder_cmd", {{"id", id}, {"remindAt", at}}); }
    milliseconds pass() { return remind::run_due_check(app.ctx().reminders, clock); }
    Json stored(const std::string& id) { return app.ok("get_note_cmd", {{"id", id}}); }
    std::vector<quillpad::testing::EmittedEvent> fired() { return app.shell.events_named("remind://fired"); }
    std::vector<std::string> created_reminder_windows() {
        std::vector<std::string> created;
        for (const auto& r : app.shell.requests)
            if (r.rfind("create remind-", 0) == 0) created.push_back(r.substr(7));
        return created;
    }
};

TEST_F(Reminders, LatenessDecidesMissedAndEachArmingFiresOnce) {
    struct Case {
        int64_t late_ms;
        bool missed;
    };
    for (const Case c : {Case{0, false}, Case{30'000, false}, Case{60'000, false},
                         Case{60'001, true}, Case{61'000, true}, Case{kNow, true}}) {
        app.shell.events.clear();
        const auto id = new_note(clock);
        remind(id, clock - c.late_ms);
        pass();
        ASSERT_EQ(fired().size(), 1u) << c.late_ms;
        EXPECT_EQ(fired()[0].target, "remind-" + id);
        EXPECT_EQ(fired()[0].payload, (Json{{"id", id}, {"missed", c.missed}})) << c.late_ms;
        EXPECT_EQ(stored(id)["remindFired"], true);
        pass();
        EXPECT_EQ(fired().size(), 1u) << "fired twice for one arming";
    }
    EXPECT_EQ(awaited_pages, created_reminder_windows());
}

TEST_F(Reminders, DueRemindersOfLiveNotesFireOldestNoteFirst) {
    const auto welcome = app.ok("list_notes_cmd")[0]["id"].get<std::string>();
    const auto third = new_note(300), first = new_note(100), gone = new_note(150),
               second = new_note(200), later = new_note(50), cleared = new_note(60);
    for (const auto& id : {third, first, gone, second}) remind(id, clock - 5 * kMinute);
    remind(later, clock + 1);
    remind(cleared, clock - 1);
    remind(cleared, nullptr);
    app.ok("delete_note_cmd", {{"id", gone}});
    pass();
    EXPECT_EQ(created_reminder_windows(),
              (std::vector<std::string>{"remind-" + first, "remind-" + second, "remind-" + third}));
    EXPECT_EQ(stored(gone)["remindFired"], false);
    EXPECT_EQ(stored(welcome)["remindFired"], false);
}

TEST_F(Reminders, FiringAgainReusesTheOpenWindowAndTellsItAtOnce) {
    const auto id = new_note(clock);
    remind(id, clock);
    pass();
    app.shell.window("remind-" + id).focused = false;
    remind(id, clock - 2 * kMinute);
    pass();
    EXPECT_EQ(created_reminder_windows().size(), 1u);
    EXPECT_EQ(awaited_pages.size(), 1u) << "the second firing must not wait";
    EXPECT_TRUE(app.shell.window("remind-" + id).visible);
    EXPECT_TRUE(app.shell.window("remind-" + id).focused);
    ASSERT_EQ(fired().size(), 2u);
    EXPECT_EQ(fired()[1].payload["missed"], true);
}

TEST_F(Reminders, WindowAttributesAndPlacementOnThePrimaryMonitor) {
    struct Case {
        std::optional<platform::MonitorInfo> monitor;
        std::optional<double> x, y;
    };
    const Case cases[] = {
        {platform::MonitorInfo{0, 0, 1920, 1080, 1.0}, 1544, 856},
        {platform::MonitorInfo{0, 0, 3840, 2160, 2.0}, 1544, 856},
        {platform::MonitorInfo{1920, 0, 1280, 1024, 1.0}, 2824, 800},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto o = remind::reminder_window_options("abc", c.monitor);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
    }
    const auto o = remind::reminder_window_options("abc", std::nullopt);
    EXPECT_EQ(o.label, "remind-abc");
    EXPECT_EQ(o.url, "index.html#reminder/abc");
    EXPECT_EQ(o.title, "便签提醒");
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 200);
    EXPECT_FALSE(o.resizable || o.visible || o.decorations || o.shadow || o.skip_taskbar);
    EXPECT_TRUE(o.transparent && o.always_on_top);
}

// Reminders due together do not hide one another: each new window sits a
// step above the last open one, and the steps stay within the work area.
TEST_F(Reminders, RemindersDueTogetherStackUpwardsWithinTheWorkArea) {
    // A 1080 px monitor whose bottom 40 px are a panel; the corner place is
    // then y 840 (panel's top less the window), 28 px a step up to y 0.
    app.shell.monitors = {platform::MonitorInfo{0, 0, 1920, 1080, 1.0, platform::WorkArea{0, 0, 1920, 1040}}};
    std::vector<std::string> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(new_note(100 + i));
    for (int i = 0; i < 31; ++i) remind(ids[i], clock - 1000);
    pass();
    remind(ids[31], clock - 1000);  // due later, beside the 31 still open
    pass();
    std::vector<double> ys;
    for (const auto& id : ids) ys.push_back(*app.shell.window("remind-" + id).options.y);
    EXPECT_EQ(ys[0], 840);
    EXPECT_EQ(ys[1], 812);
    EXPECT_EQ(ys[30], 0);
    EXPECT_EQ(ys[31], 840) << "past the top the stack starts again at the corner";
    for (const auto& id : ids) EXPECT_EQ(*app.shell.window("remind-" + id).options.x, 1544);

    // Without a work area the steps still go up from the corner.
    const struct {
        int stack_index;
        double y;
    } cases[] = {{0, 856}, {1, 828}, {3, 772}};
    for (const auto& c : cases)
        EXPECT_EQ(remind::reminder_window_options("abc", platform::MonitorInfo{0, 0, 1920, 1080, 1.0}, c.stack_index).y,
                  c.y)
            << c.stack_index;
}

TEST_F(Reminders, AWindowThatCannotBeMadeIsLoggedAndTheReminderStaysFired) {
    std::ostringstream log;
    auto logger = logging::logger("remind");
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    logger->sinks().push_back(sink);
    const auto first = new_note(1), second = new_note(2);
    remind(first, clock);
    remind(second, clock);
    app.shell.failing_labels.insert("remind-" + first);
    pass();
    logger->sinks().pop_back();
    EXPECT_NE(log.str().find("创建提醒窗失败: simulated create failure"), std::string::npos) << log.str();
    EXPECT_EQ(stored(first)["remindFired"], true);
    EXPECT_EQ(created_reminder_windows(), std::vector<std::string>{"remind-" + second});
}

TEST_F(Reminders, AReminderReArmedAfterItWasFoundDueIsLeftToItsNewTime) {
    const auto id = new_note(clock);
    remind(id, clock - 1);
    const auto found = remind::due_reminders(**app.ctx().state->db.lock(), clock);
    ASSERT_EQ(found.size(), 1u);
    remind(id, clock + 10 * kMinute);  // snoozed while the pass was running
    remind::fire_due(app.ctx().reminders, found[0], clock);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(stored(id)["remindFired"], false);
    clock += 10 * kMinute;
    pass();
    EXPECT_EQ(fired().size(), 1u);
}

TEST_F(Reminders, SleepsUntilTheNextDueTimeButNeverLongerThanTenSeconds) {
    EXPECT_EQ(pass(), milliseconds(10'000));
    const auto id = new_note(clock);
    remind(id, clock + 300);
    EXPECT_EQ(pass(), milliseconds(300));
    remind(id, clock + 60 * kMinute);
    EXPECT_EQ(pass(), milliseconds(10'000));
    remind(id, 253402300799000);  // year 9999
    EXPECT_EQ(pass(), milliseconds(10'000));
    EXPECT_TRUE(fired().empty());
}

TEST_F(Reminders, AClockThatJumpsFiresWhatBecameDueOnceWhicheverWayItMoves) {
    const auto id = new_note(clock);
    remind(id, clock + 5 * kMinute);
    pass();
    clock += 6 * kMinute;  // resumed from suspend
    pass();
    ASSERT_EQ(fired().size(), 1u);
    EXPECT_EQ(fired()[0].payload["missed"], false);
    clock -= 6 * kMinute;  // the system time is set back
    pass();
    clock += 6 * kMinute;
    pass();
    EXPECT_EQ(fired().size(), 1u);
}

TEST_F(Reminders, SetReminderStoresTheTimeAndTellsEveryone) {
    const auto id = new_note(1);
    auto& wake = app.ctx().reminders.wake;
    wake.wait_for(milliseconds(0));
    app.exec("UPDATE notes SET remind_fired=1");
    remind(id, -5);
    const auto note = stored(id);
    EXPECT_EQ(note["remindAt"], -5);
    EXPECT_EQ(note["remindFired"], false);
    EXPECT_EQ(note["updatedAt"], clock);
    EXPECT_TRUE(wake.pending());
    EXPECT_EQ(app.shell.events_named("note://changed").back().payload, id);
    remind(id, nullptr);
    EXPECT_TRUE(stored(id)["remindAt"].is_null());
    pass();
    EXPECT_TRUE(fired().empty());

    app.ok("delete_note_cmd", {{"id", id}});
    remind(id, clock);  // a deleted note is accepted but never rings
    pass();
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(app.error("set_reminder_cmd", {{"id", "nope"}, {"remindAt", 1}}), "便签不存在");
    EXPECT_NE(app.error("set_reminder_cmd", {{"id", id}, {"remindAt", 1.5}}).find("remindAt"),
              std::string::npos);
}

TEST_F(Reminders, SnoozeIsAtLeastOneMinuteAndRefusesWhatIsNotAnInteger) {
    const auto id = new_note(1);
    struct Case {
        Json minutes;
        int64_t due;
    };
    const Case cases[] = {
        {0, kNow + kMinute},       {-5, kNow + kMinute},      {1, kNow + kMinute},
        {2, kNow + 2 * kMinute},   {10, kNow + 10 * kMinute},
        {INT64_MAX, kNow + (INT64_MAX - kNow) / kMinute * kMinute},
    };
    for (const auto& c : cases) {
        app.exec("UPDATE notes SET remind_fired=1");
        app.ok("snooze_reminder_cmd", {{"id", id}, {"minutes", c.minutes}});
        EXPECT_EQ(stored(id)["remindAt"], c.due) << c.minutes;
        EXPECT_EQ(stored(id)["remindFired"], false);
    }
    for (const Json bad : {Json(1.5), Json(10.0), Json(UINT64_MAX), Json("10"), Json(nullptr)})
        EXPECT_NE(app.error("snooze_reminder_cmd", {{"id", id}, {"minutes", bad}}).find("minutes"),
                  std::string::npos)
            << bad;
    EXPECT_EQ(app.error("snooze_reminder_cmd", {{"id", "nope"}, {"minutes", 10}}), "便签不存在");
}

TEST_F(Reminders, DismissClosesTheReminderAndBringsTheNoteUp) {
    const auto id = new_note(1);
    remind(id, clock);
    pass();
    app.shell.window("note-" + id).visible = false;
    app.ok("dismiss_reminder_cmd", {{"id", id}});
    EXPECT_FALSE(app.shell.has_window("remind-" + id));
    EXPECT_TRUE(app.shell.window("note-" + id).visible);
    EXPECT_TRUE(app.shell.window("note-" + id).focused);

    // Folded at an edge: it comes back unfolded, at the place it had before folding.
    remind(id, clock);
    pass();
    app.exec("UPDATE notes SET collapsed=1, edge='left', ox=300, oy=200, ow=320, oh=260 WHERE id='" + id + "'");
    app.ok("dismiss_reminder_cmd", {{"id", id}});
    const auto unfolded = app.ok("get_note_cmd", {{"id", id}});
    EXPECT_EQ(unfolded["collapsed"], false);
    EXPECT_EQ(unfolded["x"], 300);
    EXPECT_EQ(unfolded["width"], 320);

    remind(id, clock);
    pass();
    app.ok("delete_note_cmd", {{"id", id}});
    EXPECT_EQ(app.ok("dismiss_reminder_cmd", {{"id", id}}), nullptr);
    EXPECT_FALSE(app.shell.has_window("remind-" + id));
    EXPECT_EQ(app.ok("dismiss_reminder_cmd", {{"id", "nope"}}), nullptr);
}

TEST(RemindersConcurrent, TheFiredEventWaitsForTheReminderPageToLoad) {
    TestApp app;
    auto& reminders = app.ctx().reminders;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    const std::string label = "remind-" + id;
    app.ok("set_reminder_cmd", {{"id", id}, {"remindAt", 1}});
    remind::run_due_check(reminders, notes::now_millis());
    const auto sent = [&] {
        std::lock_guard lock(app.shell.mutex);
        return app.shell.events_named("remind://fired").size();
    };
    std::this_thread::sleep_for(remind::kFiredEventDelay * 2);
    EXPECT_EQ(sent(), 0u) << "sent before the page loaded";
    app.shell.send_window_event({label, platform::WindowEventKind::PageLoaded});
    for (int i = 0; i < 300 && sent() == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(sent(), 1u);
    app.shell.send_window_event({label, platform::WindowEventKind::Destroyed});
    EXPECT_FALSE(reminders.pages.wait_for(label, milliseconds(0)));
}

TEST(RemindersConcurrent, SettingAReminderWakesTheSleepingScheduler) {
    TestApp app;
    auto& reminders = app.ctx().reminders;
    reminders.when_page_ready = [](const std::string&, std::function<void()> task) { task(); };
    std::atomic<bool> running = true;
    std::atomic<int> passes = 0;
    std::thread scheduler([&] {
        remind::run_scheduler(reminders, [&] {
            ++passes;
            return running.load();
        });
    });
    while (passes == 0) std::this_thread::sleep_for(milliseconds(5));
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    app.ok("set_reminder_cmd", {{"id", id}, {"remindAt", notes::now_millis() + 200}});
    // Without the wake-up the scheduler sleeps its full ten seconds.
    bool rang = false;
    for (int i = 0; i < 300 && !rang; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
        std::lock_guard lock(app.shell.mutex);
        rang = !app.shell.events_named("remind://fired").empty();
    }
    running = false;
    reminders.wake.raise();
    scheduler.join();
    EXPECT_TRUE(rang);
}

}  // namespace
