// Pure pieces of the GTK back end that need no display.
#include <gtest/gtest.h>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/command_call.hpp"
#include "platform/gtk/embedded_assets.hpp"
#include "platform/gtk/hotkeys.hpp"
#include "platform/gtk/url_opener.hpp"

namespace quillpad::platform::gtk {
namespace {

TEST(GtkAccelerator, ConvertsModifierNotation) {
    EXPECT_EQ(to_gtk_accelerator("Ctrl+Alt+N"), "<Control><Alt>N");
    EXPECT_EQ(to_gtk_accelerator("shift + super + F5"), "<Shift><Super>F5");
}

TEST(GtkAccelerator, RejectsUnreadableText) {
    EXPECT_THROW(to_gtk_accelerator("Ctrl+Bogus+N"), ShortcutParseError);
    EXPECT_THROW(to_gtk_accelerator("Ctrl+Alt+"), ShortcutParseError);
    EXPECT_THROW(to_gtk_accelerator("Ctrl+NoSuchKey"), ShortcutParseError);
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

}  // namespace
}  // namespace quillpad::platform::gtk
