// Which notes sleep and when, and what wakes them, against the fake shell:
// the test answers for the shell the way the real one would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "notes/note.hpp"
#include "test_app.hpp"
#include "notes/repository.hpp"
#include "platform/os/files.hpp"
#include "windows/note_pictures.hpp"
#include "windows/note_sleep.hpp"
#include "windows/window_context.hpp"

using quillpad::platform::path_to_utf8;
using namespace quillpad;
using quillpad::testing::TestApp;
using Kind = platform::WindowEventKind;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;
using Json = nlohmann::json;

namespace {

struct NoteSleep : ::testing::Test {
    TestApp app;
    std::string id = app.ok("list_notes_cmd")[0]["id"];
    std::string label = "note-" + id;
    Clock::time_point t = Clock::now();

    windows::WindowContext& windows() { return app.ctx().windows; }
    void event(Kind kind) { windows::on_sleep_event(windows(), {label, kind}, t); }
    void sweep_after(seconds rest) {
        t += rest;
        windows::put_idle_notes_to_sleep(windows(), t);
    }
    int sleeps() { return app.shell.count_requests("sleep " + label); }
    int wakes() { return app.shell.count_requests("wake " + label); }
    std::optional<windows::Sleep> state() { return windows().sleep->state_of(label); }
    // Loaded, rested a minute and asleep as the shell answers.
    void put_to_sleep() {
        event(Kind::PageLoaded);
        sweep_after(seconds(60));
        ASSERT_EQ(sleeps(), 1);
        event(Kind::Asleep);
        ASSERT_EQ(state(), windows::Sleep::Asleep);
        app.shell.requests.clear();
    }
};

}  // namespace

TEST_F(NoteSleep, ALoadedNoteSleepsAfterAMinuteWithoutPointerFocusOrKeys) {
    sweep_after(seconds(120));
    EXPECT_EQ(sleeps(), 0) << "a window whose page never loaded is left alone";
    event(Kind::PageLoaded);
    sweep_after(seconds(59));
    EXPECT_EQ(sleeps(), 0);
    sweep_after(seconds(1));
    EXPECT_EQ(sleeps(), 1);
    EXPECT_EQ(state(), windows::Sleep::FallingAsleep);
    sweep_after(seconds(60));
    EXPECT_EQ(sleeps(), 1) << "asked once while the answer is on its way";
}

TEST_F(NoteSleep, APointerInsideKeepsItAwakeAndTheRestCountsFromWhenItLeft) {
    event(Kind::PageLoaded);
    event(Kind::PointerEntered);
    sweep_after(seconds(300));
    EXPECT_EQ(sleeps(), 0);
    event(Kind::PointerLeft);
    sweep_after(seconds(59));
    EXPECT_EQ(sleeps(), 0);
    sweep_after(seconds(1));
    EXPECT_EQ(sleeps(), 1);
}

// Its keys wake it, so the focus alone does not keep it awake.
TEST_F(NoteSleep, AFocusedNoteSleepsAMinuteAfterItsLastKey) {
    event(Kind::PageLoaded);
    event(Kind::FocusIn);
    sweep_after(seconds(30));
    event(Kind::KeyPressed);
    sweep_after(seconds(59));
    EXPECT_EQ(sleeps(), 0);
    sweep_after(seconds(1));
    EXPECT_EQ(sleeps(), 1);
}

TEST_F(NoteSleep, APersonReachingForASleepingNoteWakesItOnce) {
    for (const Kind reach : {Kind::PointerEntered, Kind::FocusIn, Kind::KeyPressed}) {
        put_to_sleep();
        event(reach);
        EXPECT_EQ(wakes(), 1) << static_cast<int>(reach);
        EXPECT_EQ(state(), windows::Sleep::Waking);
        event(Kind::KeyPressed);
        EXPECT_EQ(wakes(), 1) << "already waking";
        event(Kind::Woken);
        EXPECT_EQ(state(), windows::Sleep::Awake);
        event(Kind::PointerLeft);
        event(Kind::FocusOut);
    }
}

TEST_F(NoteSleep, PointedAtWhileFallingAsleepItWakesAndALateAsleepAnswerDoesNotUndoThat) {
    event(Kind::PageLoaded);
    sweep_after(seconds(60));
    event(Kind::PointerEntered);
    EXPECT_EQ(wakes(), 1);
    event(Kind::Asleep);  // the shell took the picture before it saw the wake
    EXPECT_EQ(state(), windows::Sleep::Waking);
    event(Kind::Woken);
    EXPECT_EQ(state(), windows::Sleep::Awake);
}

TEST_F(NoteSleep, ARefusedSleepIsAskedAgainOnlyAfterAnotherRest) {
    event(Kind::PageLoaded);
    sweep_after(seconds(60));
    event(Kind::SleepRefused);  // unsaved text or an open panel
    sweep_after(seconds(30));
    EXPECT_EQ(sleeps(), 1);
    sweep_after(seconds(30));
    EXPECT_EQ(sleeps(), 2);
}

TEST_F(NoteSleep, EncryptedAndDeletedNotesNeverSleep) {
    for (const char* column : {"encrypted", "deleted"}) {
        app.exec(std::string("UPDATE notes SET encrypted=0, deleted=0, ") + column + "=1");
        event(Kind::PageLoaded);
        sweep_after(seconds(600));
        EXPECT_EQ(sleeps(), 0) << column;
        EXPECT_EQ(state(), windows::Sleep::Awake) << column;
    }
}

TEST_F(NoteSleep, TheCoreWakesASleepingNoteWhenItNeedsItsPage) {
    const std::pair<const char*, std::function<void()>> needs[] = {
        {"colour", [&] { app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"color", "blue"}}}}); }},
        {"opened from the list", [&] { app.ok("open_note_cmd", {{"id", id}}); }},
        {"show all", [&] { app.ok("show_all_notes_cmd"); }},
        {"changed by sync",
         [&] {
             notes::Note before;
             before.id = id;
             notes::Note after = before;
             after.content = "from the other computer";
             app.ctx().note_replaced(before, after);
         }},
        {"group deleted",
         [&] {
             app.ok("upsert_group_cmd", {{"group", {{"id", "g"}, {"name", "工作"}, {"color", nullptr}, {"sort", 0}}}});
             app.ok("delete_group_cmd", {{"id", "g"}});
         }},
        {"settings saved", [&] { app.ctx().general_saved(); }},
    };
    for (const auto& [what, need] : needs) {
        put_to_sleep();
        need();
        EXPECT_EQ(wakes(), 1) << what;
        event(Kind::Woken);
    }
}

TEST_F(NoteSleep, AWokenPageIsShownWithoutTakingTheFocusAndANewOneTakesIt) {
    app.ok("note_ready_cmd", {{"id", id}});
    EXPECT_EQ(app.shell.count_requests("focus " + label), 1);
    put_to_sleep();
    app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"color", "blue"}}}});
    app.ok("note_ready_cmd", {{"id", id}});
    EXPECT_EQ(app.shell.count_requests("show " + label), 1);
    EXPECT_EQ(app.shell.count_requests("focus " + label), 0);
}

TEST_F(NoteSleep, AZeroIdleTimeKeepsEveryNoteAwake) {
    windows().sleep = std::make_unique<windows::SleepTable>(std::chrono::milliseconds(0));
    event(Kind::PageLoaded);
    sweep_after(seconds(3600));
    EXPECT_EQ(sleeps(), 0);
}

TEST_F(NoteSleep, ASleepingStripUnfoldsWhenThePointerEntersItAndFoldsIfItLeftBeforeThePageWasLive) {
    const auto collapsed = [&] { return app.ok("get_note_cmd", {{"id", id}})["collapsed"].get<bool>(); };
    for (const bool left_early : {false, true}) {
        app.exec("UPDATE notes SET collapsed=1, edge='left', x=0, y=450, width=8, height=240, "
                 "ox=10, oy=400, ow=300, oh=340");
        put_to_sleep();
        event(Kind::PointerEntered);
        EXPECT_EQ(wakes(), 1);
        EXPECT_FALSE(collapsed());
        EXPECT_EQ(app.shell.window(label).width, 300);
        if (left_early) event(Kind::PointerLeft);
        event(Kind::Woken);
        EXPECT_EQ(collapsed(), left_early);
        event(Kind::PointerLeft);
    }
}

namespace {

// Sleeps the note the way the real shell would: the picture is written
// where the core asked, then the shell says it is asleep.
struct NotePictures : NoteSleep {
    std::filesystem::path picture() { return app.dir / "cache" / "pictures" / (id + ".png"); }
    std::filesystem::path key() { return app.dir / "cache" / "pictures" / (id + ".key"); }
    void sleep_with_picture() {
        event(Kind::PageLoaded);
        sweep_after(seconds(60));
        ASSERT_EQ(app.shell.last_picture_path, path_to_utf8(picture()));
        std::ofstream(platform::path_from_utf8(app.shell.last_picture_path)) << "png";
        event(Kind::Asleep);
    }
    std::string started_from() { return app.shell.window(label).options.picture; }
};

}  // namespace

TEST_F(NotePictures, ASleepingNoteKeepsAPrivatePictureAndTheNextStartShowsIt) {
    sleep_with_picture();
    EXPECT_TRUE(std::filesystem::exists(key()));
#ifndef _WIN32  // no mode bits; os_layer_test checks the access lists there
    const auto folder_mode = std::filesystem::status(picture().parent_path()).permissions();
    EXPECT_EQ(folder_mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
#endif
    app.restart();
    EXPECT_EQ(started_from(), path_to_utf8(picture()));
    EXPECT_TRUE(app.shell.window(label).visible) << "no page will show it";
    EXPECT_EQ(windows().sleep->state_of(label), windows::Sleep::Asleep);
    event(Kind::PointerEntered);
    EXPECT_EQ(wakes(), 1);
}

TEST_F(NotePictures, APictureOfAnotherStateIsNeverShown) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"colour changed", [&] { app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"color", "blue"}}}}); }},
        {"text changed by sync",
         [&] {
             auto before = app.ctx().encrypted_notes.for_page(*notes::get_note(**app.ctx().state->db.lock(), id));
             auto after = before;
             after.content = "from the other computer";
             app.ctx().note_replaced(before, after);
         }},
        {"changed while not running", [&] { app.exec("UPDATE notes SET font_size=20"); }},
        {"encrypted while not running", [&] { app.exec("UPDATE notes SET encrypted=1"); }},
        {"deleted", [&] { app.ok("delete_note_cmd", {{"id", id}}); }},
        {"settings saved", [&] { app.ctx().general_saved(); }},
        {"key unreadable", [&] { std::ofstream(key()) << "not the fingerprint"; }},
        {"picture missing", [&] { std::filesystem::remove(picture()); }},
    };
    for (const auto& [what, change] : changes) {
        app.exec("UPDATE notes SET encrypted=0, deleted=0");
        app.restart();
        sleep_with_picture();
        const auto note = notes::get_note(**app.ctx().state->db.lock(), id);
        ASSERT_EQ(windows::picture_to_start_from(windows(), *note), path_to_utf8(picture())) << what;
        change();
        app.restart();
        if (app.shell.windows.count(label)) EXPECT_EQ(started_from(), "") << what;
    }
}

TEST_F(NotePictures, AnIdThatCannotNameAFileKeepsNoPicture) {
    for (const char* bad : {"../x", "a/b", ""})
        EXPECT_TRUE(windows::picture_path(windows(), bad).empty()) << bad;
    EXPECT_FALSE(windows::picture_path(windows(), id).empty());
}

TEST_F(NotePictures, AMoveOfTheWindowKeepsThePictureValid) {
    sleep_with_picture();
    app.exec("UPDATE notes SET x=500, y=300, updated_at=updated_at+1000");
    app.restart();
    EXPECT_EQ(started_from(), path_to_utf8(picture()));
}
