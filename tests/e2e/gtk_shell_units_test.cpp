// Pure pieces of the GTK back end that need no display.
#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/command_call.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/gtk/hotkeys.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/own_requests.hpp"
#include "platform/gtk/tray.hpp"
#include "platform/gtk/url_opener.hpp"
#include "shortcut_cases.hpp"

namespace quillpad::platform::gtk {
namespace {

TEST(OwnRequests, WindowManagerAnswersAreOursAndEverythingElseIsTheUsers) {
    const WindowRect screen{0, 0, 1280, 800};
    const WindowPoint minimum{220, 180};
    struct Case {
        const char* what;
        OwnRequest asked;
        WindowRect before, now;
        bool ours;
    };
    const Case cases[] = {
        {"unfold lands", {{{8, 148}}, {{300, 340}}}, {0, 198, 8, 240}, {8, 148, 300, 340}, true},
        {"unfold, size first", {{{8, 148}}, {{300, 340}}}, {0, 198, 8, 240}, {0, 198, 300, 340}, true},
        {"new hints enlarge a strip", {}, {0, 198, 8, 240}, {0, 198, 220, 240}, true},
        {"shrink held at the old minimum", {{{0, 198}}, {{8, 240}}}, {10, 400, 300, 340},
         {10, 400, 220, 240}, true},
        {"strip shifted to stay on screen", {{{1272, 398}}, {{8, 240}}}, {1118, 348, 300, 340},
         {1250, 398, 300, 340}, true},
        {"narrow strip kept further on screen", {{{1272, 398}}, {{8, 240}}}, {1118, 398, 8, 240},
         {1250, 398, 8, 240}, true},
        {"unfold pulled back on screen", {{{1118, 348}}, {{300, 340}}}, {1272, 398, 8, 240},
         {980, 348, 300, 340}, true},
        {"unfold pulled back before the move is asked", {{}, {{300, 340}}}, {1272, 398, 8, 240},
         {980, 398, 300, 340}, true},
        {"unfold placed for the size still on its way", {{{1118, 348}}, {{300, 340}}},
         {1060, 398, 220, 240}, {980, 348, 220, 240}, true},
        {"new hints pull a strip at the right edge in", {}, {1272, 398, 8, 240},
         {1060, 398, 220, 240}, true},
        {"user move while a resize is on its way", {{}, {{300, 340}}}, {148, 148, 300, 340},
         {208, 148, 300, 340}, false},
        {"user move after an unfold", {{{8, 148}}, {{300, 340}}}, {8, 148, 300, 340},
         {208, 198, 300, 340}, false},
        {"user move past the screen edge", {{{148, 148}}, {}}, {148, 148, 300, 340},
         {-50, 148, 300, 340}, false},
        {"user resize after a show", {{{148, 148}}, {}}, {148, 148, 300, 340},
         {148, 148, 400, 420}, false},
        {"user shrinks to the minimum", {{}, {{300, 340}}}, {148, 148, 260, 200},
         {148, 148, 220, 180}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answers_own_request(c.asked, c.before, c.now, screen, minimum), c.ours) << c.what;
}

TEST(GtkAccelerator, ConvertsModifierNotation) {
    EXPECT_EQ(to_gtk_accelerator("Ctrl+Alt+N"), "<Control><Alt>N");
    EXPECT_EQ(to_gtk_accelerator("shift + super + F5"), "<Shift><Super>F5");
}

TEST(TrayClicks, OnlyPrimaryButtonPressesAreLeftClicks) {
    struct Case {
        GdkEventType type;
        guint button;
        TrayClick click;
    };
    const Case cases[] = {
        {GDK_BUTTON_PRESS, 1, TrayClick::Left},       {GDK_2BUTTON_PRESS, 1, TrayClick::LeftDouble},
        {GDK_3BUTTON_PRESS, 1, TrayClick::Other},     {GDK_BUTTON_RELEASE, 1, TrayClick::Other},
        {GDK_2BUTTON_PRESS, 3, TrayClick::Other},     {GDK_BUTTON_PRESS, 3, TrayClick::Other},
        {GDK_2BUTTON_PRESS, 2, TrayClick::Other},
    };
    for (const auto& c : cases) {
        GdkEventButton event{};
        event.type = c.type;
        event.button = c.button;
        EXPECT_EQ(tray_click_of(event), c.click) << c.type << " " << c.button;
    }
}

TEST(GtkAccelerator, RejectsUnreadableTextWithTheReason) {
    quillpad::testing::expect_unreadable([](const std::string& text) { to_gtk_accelerator(text); });
}

TEST(CommandCall, PassesNameAndArgumentsToTheHandler) {
    std::string seen_name;
    nlohmann::json seen_args;
    const CommandHandler handler = [&](const std::string& name, const nlohmann::json& args) {
        seen_name = name;
        seen_args = args;
        return CommandReply::success(nlohmann::ordered_json{{"fine", true}});
    };
    const CommandReply reply =
        run_command_call(handler, R"({"command":"get_note_cmd","args":{"id":"abc"}})");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(seen_name, "get_note_cmd");
    EXPECT_EQ(seen_args, nlohmann::json({{"id", "abc"}}));
    EXPECT_EQ(reply.value.dump(), R"({"fine":true})");
}

TEST(CommandCall, TurnsMalformedCallsAndThrowsIntoErrorTexts) {
    const CommandHandler throwing = [](const std::string&, const nlohmann::json&) -> CommandReply {
        throw std::runtime_error("boom");
    };
    EXPECT_EQ(run_command_call(throwing, R"({"command":"x_cmd","args":{}})").error, "boom");
    for (const char* bad : {"{oops", R"({"args":{}})", R"({"command":7})", "[]"}) {
        const CommandReply reply = run_command_call(throwing, bad);
        EXPECT_FALSE(reply.ok) << bad;
        EXPECT_FALSE(reply.error.empty()) << bad;
    }
}

TEST(CommandCall, MissingArgumentsBecomeAnEmptyObject) {
    nlohmann::json seen_args;
    const CommandHandler handler = [&](const std::string&, const nlohmann::json& args) {
        seen_args = args;
        return CommandReply::success(nullptr);
    };
    run_command_call(handler, R"({"command":"list_notes_cmd"})");
    EXPECT_EQ(seen_args, nlohmann::json::object());
}

TEST(CommandCall, RefusesDuplicateKeysBeforeTheHandlerRuns) {
    bool called = false;
    const CommandHandler handler = [&](const std::string&, const nlohmann::json&) {
        called = true;
        return CommandReply::success(nullptr);
    };
    const CommandReply reply = run_command_call(
        handler, R"({"command":"patch_note_meta_cmd","args":{"id":"a","patch":{"pinned":true,"pinned":false}}})");
    EXPECT_FALSE(called);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "invalid args for command `patch_note_meta_cmd`: duplicate field `pinned`");
}

TEST(PageAddress, JoinsTheAppOriginAndTheRelativeAddress) {
    EXPECT_EQ(page_address("index.html#note/abc"), "app://quillpad/index.html#note/abc");
    EXPECT_TRUE(is_app_address("app://quillpad/index.html#settings"));
    EXPECT_FALSE(is_app_address("https://example.com/"));
    EXPECT_FALSE(is_app_address("app://quillpad.evil/index.html"));
}

TEST(EmbeddedAssets, HoldTheDocumentWithItsType) {
    const EmbeddedAsset* document = find_embedded_asset("index.html");
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->mime_type, "text/html; charset=utf-8");
    EXPECT_GT(document->size, 0u);
    EXPECT_EQ(find_embedded_asset("missing.js"), nullptr);
}

TEST(WebAddress, OnlyHttpAndHttpsAreOpened) {
    EXPECT_TRUE(is_web_address("https://example.com/a"));
    EXPECT_TRUE(is_web_address("HTTP://example.com"));
    EXPECT_FALSE(is_web_address("file:///etc/passwd"));
    EXPECT_FALSE(is_web_address("javascript:alert(1)"));
    EXPECT_FALSE(is_web_address("example.com"));
}

TEST(MainThreadRequests, RunOnTheMainThreadWhileTheLoopRuns) {
    MainThread main_thread;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread::id ran_on;
    std::thread worker([&] {
        main_thread.run_and_wait([&] { ran_on = std::this_thread::get_id(); });
        g_main_loop_quit(loop);
    });
    g_main_loop_run(loop);
    worker.join();
    g_main_loop_unref(loop);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// Nothing iterates the main context any more: a request must neither hang
// nor run GTK on the calling thread.
TEST(MainThreadRequests, FailWithAWindowErrorOnceTheLoopHasEnded) {
    MainThread main_thread;
    std::atomic<bool> ran = false;
    const auto request = [&] {
        EXPECT_THROW(main_thread.run_and_wait([&] { ran = true; }), ShellError);
    };
    std::thread waiting(request);  // still waiting when the loop ends
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_main_context_pending(nullptr) && !ran && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    main_thread.loop_ended();
    waiting.join();
    std::thread(request).join();  // made after the end
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillpad::platform::gtk
