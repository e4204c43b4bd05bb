// Docking notes to monitor edges as strips, unfolding and undocking.
#include <gtest/gtest.h>

#include <cmath>

#include "test_app.hpp"
#include "windows/edge_docking.hpp"
#include "windows/note_windows.hpp"
#include "windows/rect_sweeper.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(EdgeMargin, IsScaleTimes24Truncated) {
    EXPECT_EQ(windows::edge_margin(1.0), 24);
    EXPECT_EQ(windows::edge_margin(1.5), 36);
    EXPECT_EQ(windows::edge_margin(1.25), 30);
    EXPECT_EQ(windows::edge_margin(1.1), 26);
    EXPECT_EQ(windows::edge_margin(NAN), 0);
    EXPECT_EQ(windows::edge_margin(1e12), 2147483647);
}

TEST(ChooseEdge, FirstMatchingEdgeWins) {
    const platform::MonitorInfo primary{0, 0, 1920, 1080, 1.0};
    const platform::MonitorInfo second{1920, 0, 1920, 1080, 1.0};
    struct Case { int x, y; platform::MonitorInfo m; double scale; std::optional<std::string> want; };
    const Case cases[] = {
        {10, 400, primary, 1, "left"},     {30, 400, primary, 1, std::nullopt},
        {-50, 400, primary, 1, "left"},    {0, 0, primary, 1, "left"},
        {1600, 0, primary, 1, "right"},    {1610, 400, primary, 1, "right"},
        {800, 24, primary, 1, "top"},      {800, 25, primary, 1, std::nullopt},
        {35, 400, primary, 1.5, "left"},   {1930, 400, second, 1, "left"},
        {1000, 400, second, 1, "left"},    {2500, 400, second, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto edge = windows::choose_edge({c.x, c.y}, {300, 340}, c.m, c.scale);
        EXPECT_EQ(edge, c.want) << c.x << "," << c.y;
    }
}

TEST(StripRect, CentredOnTheNoteAndKeptFromCorners) {
    const windows::LogicalRect monitor{0, 0, 1920, 1080};
    struct Case { const char* edge; windows::LogicalRect note; windows::LogicalRect want; };
    const Case cases[] = {
        {"left", {0, 400, 300, 340}, {0, 450, 8, 240}},
        {"right", {1700, 400, 300, 340}, {1912, 450, 8, 240}},
        {"top", {800, 0, 300, 340}, {830, 0, 240, 8}},
        {"left", {0, -120, 300, 340}, {0, 8, 8, 240}},   // centre 50 below the top
        {"left", {0, 1000, 300, 340}, {0, 832, 8, 240}},  // near the bottom
        {"top", {-500, 0, 300, 340}, {8, 0, 240, 8}},
    };
    for (const auto& c : cases) {
        const auto s = windows::strip_rect(c.edge, c.note, monitor);
        EXPECT_EQ(s.x, c.want.x) << c.edge;
        EXPECT_EQ(s.y, c.want.y) << c.edge;
        EXPECT_EQ(s.w, c.want.w);
        EXPECT_EQ(s.h, c.want.h);
    }
    const auto tiny = windows::strip_rect("left", {0, 0, 300, 100}, {0, 100, 800, 200});
    EXPECT_EQ(tiny.y, 108);  // monitor shorter than 256: starts 8 from the corner
}

namespace {

struct Docking : ::testing::Test {
    TestApp app;
    std::string id = app.ok("list_notes_cmd")[0]["id"];
    std::string label = "note-" + id;
    Clock::time_point t = Clock::now();

    Json stored() { return app.ok("get_note_cmd", {{"id", id}}); }
    // A user drag that ends at (x, y) and rests until the sweeper stores it.
    void drop_at(double x, double y) {
        app.shell.move_window(label, x, y);
        windows::record_window_rect(app.ctx().windows, label, true, t);
        t += milliseconds(400);
        windows::sweep_settled_rects(app.ctx().windows, t);
    }
};

}  // namespace

TEST_F(Docking, DroppedAtTheLeftEdgeBecomesAStripAndRemembersItsRectangle) {
    drop_at(10, 400);
    auto n = stored();
    EXPECT_EQ(n["edge"], "left");
    EXPECT_TRUE(n["collapsed"]);
    EXPECT_EQ(n["x"], 0.0);
    EXPECT_EQ(n["y"], 450.0);
    EXPECT_EQ(n["width"], 8.0);
    EXPECT_EQ(n["height"], 240.0);
    EXPECT_EQ(n["ox"], 10.0);
    EXPECT_EQ(n["oy"], 400.0);
    EXPECT_EQ(n["ow"], 300.0);
    EXPECT_EQ(n["oh"], 340.0);
    auto& w = app.shell.window(label);
    EXPECT_EQ(w.width, 8);
    EXPECT_EQ(w.x, 0);
    EXPECT_FALSE(w.resizable);
    EXPECT_EQ(app.shell.events_named("note://changed").size(), 1u);
}

TEST_F(Docking, ExpandRestoresAndRecollapseKeepsTheFirstRememberedRectangle) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    auto n = stored();
    EXPECT_FALSE(n["collapsed"]);
    EXPECT_EQ(n["edge"], "left");
    EXPECT_EQ(n["x"], 10.0);
    EXPECT_EQ(n["width"], 300.0);
    auto& w = app.shell.window(label);
    EXPECT_TRUE(w.resizable && w.focused);
    EXPECT_EQ(w.width, 300);
    app.shell.window(label).y = 600;  // moved by the page's own layout, not a user drop
    app.ok("recollapse_note_cmd", {{"id", id}});
    n = stored();
    EXPECT_TRUE(n["collapsed"]);
    EXPECT_EQ(n["oy"], 400.0);
    EXPECT_EQ(n["y"], 650.0);
}

TEST_F(Docking, ANoteDockedPartlyPastTheEdgeUnfoldsWholeOnTheScreen) {
    struct Case { double x, y, want_x, want_y; };
    const Case cases[] = {{1881, 200, 1620, 200}, {-250, 900, 0, 740}, {700, -200, 700, 0}};
    for (const auto& c : cases) {
        drop_at(c.x, c.y);
        ASSERT_TRUE(stored()["collapsed"]) << c.x << "," << c.y;
        app.ok("expand_note_cmd", {{"id", id}});
        const auto n = stored();
        EXPECT_EQ(n["x"], c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(n["y"], c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(n["ox"], c.x);  // the remembered rectangle stays as it was
        const auto& w = app.shell.window(label);
        EXPECT_EQ(w.x, c.want_x);
        EXPECT_EQ(w.y, c.want_y);
        drop_at(800, 400);  // undocked again for the next case
    }
}

TEST_F(Docking, ExpandWithoutRememberedRectangleAndOfAFreeNote) {
    app.shell.events.clear();
    app.ok("expand_note_cmd", {{"id", id}});  // not collapsed: nothing happens
    EXPECT_TRUE(app.shell.events.empty());
    EXPECT_FALSE(stored()["collapsed"]);
    app.exec("UPDATE notes SET collapsed=1, edge='top', ox=NULL");
    app.ok("expand_note_cmd", {{"id", id}});
    auto n = stored();
    EXPECT_EQ(n["x"], 120.0);
    EXPECT_EQ(n["y"], 120.0);
    EXPECT_EQ(n["width"], 300.0);
    EXPECT_EQ(n["height"], 340.0);
    EXPECT_TRUE(app.ok("expand_note_cmd", {{"id", "gone"}}).is_null());
}

TEST_F(Docking, RecollapseOfAFreeNoteDoesNothingAndOfAMissingNoteFails) {
    const auto before = stored();
    EXPECT_TRUE(app.ok("recollapse_note_cmd", {{"id", id}}).is_null());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(app.error("recollapse_note_cmd", {{"id", "gone"}}), "便签不存在");
}

TEST_F(Docking, MovingAnExpandedNoteToTheMiddleUndocksIt) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    app.shell.events.clear();
    drop_at(800, 400);
    auto n = stored();
    EXPECT_TRUE(n["edge"].is_null());
    EXPECT_FALSE(n["collapsed"]);
    EXPECT_EQ(n["ox"], 10.0);
    EXPECT_EQ(n["x"], 800.0);
    EXPECT_EQ(app.shell.events_named("note://changed").size(), 1u);
    drop_at(900, 400);  // free and away: nothing to announce
    EXPECT_EQ(app.shell.events_named("note://changed").size(), 1u);
}

// A press that starts a move may report the place the note already has
// (Wine with a window manager does): an unfolded strip near its edge is not
// dropped there by it, and a real drop there still folds it.
TEST_F(Docking, AMoveReportingTheUnfoldedNotesOwnPlaceDoesNotFoldIt) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    drop_at(10, 400);
    EXPECT_FALSE(stored()["collapsed"]);
    drop_at(12, 400);
    EXPECT_TRUE(stored()["collapsed"]);
}

TEST_F(Docking, SecondMonitorAndScaledMonitorUseTheirOwnGeometry) {
    app.shell.monitors.push_back({1920, 0, 2560, 1440, 1.0});
    app.shell.window(label).monitor = 1;
    drop_at(1925, 700);
    auto n = stored();
    EXPECT_EQ(n["edge"], "left");
    EXPECT_EQ(n["x"], 1920.0);

    app.exec("UPDATE notes SET collapsed=0, edge=NULL");
    app.shell.monitors[1] = {0, 0, 3000, 2000, 1.5};
    auto& w = app.shell.window(label);
    w.scale = 1.5;
    w.monitor = 1;
    w.width = 300, w.height = 340;  // unfolded again
    drop_at(1900, 20);  // physical 2850 + 450 >= 3000 - 36
    n = stored();
    EXPECT_EQ(n["edge"], "right");
    EXPECT_DOUBLE_EQ(n["x"].get<double>(), 2000 - 8);
}

TEST_F(Docking, ANoteDeletedWhileItFoldsStaysUnfoldedAndFree) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    app.shell.after_monitor_query = [&] { app.ok("delete_note_cmd", {{"id", id}}); };
    app.ok("recollapse_note_cmd", {{"id", id}});
    const auto n = stored();
    EXPECT_TRUE(n["deleted"]);
    EXPECT_FALSE(n["collapsed"]);
    EXPECT_TRUE(n["edge"].is_null());
}

TEST_F(Docking, ANoteFoldedWhileItsUndockingIsCheckedKeepsItsEdge) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    // The page folds the note again while its drop in the middle is checked.
    app.shell.after_monitor_query = [&] { app.ok("recollapse_note_cmd", {{"id", id}}); };
    drop_at(800, 400);
    const auto n = stored();
    EXPECT_TRUE(n["collapsed"]);
    EXPECT_EQ(n["edge"], "left");
}

TEST_F(Docking, AFoldedNoteComesBackAfterARestartAsItsStripAndUnfoldsAsBefore) {
    drop_at(1610, 400);  // wholly on the screen, its right side within the edge margin
    app.restart();
    const auto& strip = app.shell.window(label);
    EXPECT_EQ(strip.x, 1912);
    EXPECT_EQ(strip.y, 450);
    EXPECT_EQ(strip.width, 8);
    EXPECT_EQ(strip.height, 240);
    EXPECT_FALSE(strip.resizable);
    EXPECT_EQ(strip.options.min_width, windows::kMinWidth);  // for when it unfolds
    app.ok("expand_note_cmd", {{"id", id}});
    const auto& unfolded = app.shell.window(label);
    EXPECT_EQ(unfolded.x, 1610);
    EXPECT_EQ(unfolded.width, 300);
    EXPECT_EQ(unfolded.height, 340);
    EXPECT_TRUE(unfolded.resizable);
}

TEST_F(Docking, AnUnfoldedDockedNoteComesBackAfterARestartAtItsFullSize) {
    drop_at(10, 400);
    app.ok("expand_note_cmd", {{"id", id}});
    app.restart();
    const auto& w = app.shell.window(label);
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.width, 300);
    EXPECT_EQ(w.height, 340);
    EXPECT_TRUE(w.resizable);
}

// The page paints its card opaque; the window carries the note's opacity,
// except as a strip.
TEST_F(Docking, TheWindowCarriesTheNotesOpacityAndAStripIsOpaque) {
    app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"opacity", 0.6}}}});
    EXPECT_DOUBLE_EQ(app.shell.window(label).opacity, 0.6);
    drop_at(10, 400);
    EXPECT_DOUBLE_EQ(app.shell.window(label).opacity, 1.0);
    app.restart();
    EXPECT_DOUBLE_EQ(app.shell.window(label).opacity, 1.0);
    app.ok("expand_note_cmd", {{"id", id}});
    EXPECT_DOUBLE_EQ(app.shell.window(label).opacity, 0.6);
    app.restart();
    EXPECT_DOUBLE_EQ(app.shell.window(label).opacity, 0.6);
}
