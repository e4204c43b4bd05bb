// The Win32 shell's parts that need no browser: what the page set's origin
// answers, and the messages that travel to the pages.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/win32/asset_server.hpp"
#include "platform/win32/page_bridge.hpp"
#include "platform/win32/url_opener.hpp"

namespace quillpad::platform::win32 {
namespace {

TEST(Win32Assets, AddressesOnTheOriginOnly) {
    struct Case {
        const wchar_t* uri;
        const char* asset;  // "" = not on the origin
    };
    const Case cases[] = {
        {L"https://quillpad.assets/", "index.html"},
        {L"https://quillpad.assets/index.html#note/abc", "index.html"},
        {L"https://quillpad.assets/assets/app.js?v=2", "assets/app.js"},
        {L"https://quillpad.assets.example.com/index.html", ""},
        {L"https://quillpad.assets", ""},
        {L"http://quillpad.assets/index.html", ""},
        {L"file:///C:/Windows/win.ini", ""},
        {L"https://example.com/https://quillpad.assets/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(asset_name_of(c.uri), c.asset);
}

TEST(Win32Assets, TheDocumentComesWithItsPolicy) {
    const AssetResponse answer = respond_to(L"https://quillpad.assets/index.html#note/abc");
    ASSERT_EQ(answer.status, 200);
    ASSERT_NE(answer.data, nullptr);
    const std::string document(reinterpret_cast<const char*>(answer.data), answer.size);
    EXPECT_NE(document.find("<html"), std::string::npos);
    EXPECT_NE(answer.headers.find(L"Content-Type: text/html; charset=utf-8"), std::wstring::npos);
    EXPECT_NE(answer.headers.find(L"Content-Security-Policy: default-src 'none'; script-src https://quillpad.assets;"),
              std::wstring::npos);
    EXPECT_EQ(answer.headers.find(L"unsafe-eval"), std::wstring::npos);
}

TEST(Win32Assets, UnknownNamesAndOtherOriginsAreNotFound) {
    for (const wchar_t* uri : {L"https://quillpad.assets/missing.js", L"https://quillpad.assets/../secret",
                               L"https://example.com/index.html"}) {
        const AssetResponse answer = respond_to(uri);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.data, nullptr);
    }
}

TEST(Win32Assets, PageAddressesAreOnTheOrigin) {
    EXPECT_EQ(page_address("index.html#note/abc"), "https://quillpad.assets/index.html#note/abc");
    EXPECT_EQ(page_address("/index.html#settings"), "https://quillpad.assets/index.html#settings");
}

TEST(Win32Bridge, RepliesCarryTheCallersIdAndWebKitsText) {
    struct Case {
        nlohmann::json id;
        bool ok;
        std::optional<std::string> text;
        const char* message;
    };
    const Case cases[] = {
        {7, true, std::string(R"({"id":"abc"})"), R"({"kind":"reply","id":7,"ok":true,"value":"{\"id\":\"abc\"}"})"},
        {8, true, std::nullopt, R"({"kind":"reply","id":8,"ok":true})"},
        {"q9", false, std::string("便签不存在"), R"({"kind":"reply","id":"q9","ok":false,"error":"便签不存在"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(reply_message(c.id, c.ok, c.text), c.message);
}

TEST(Win32Bridge, EventsCarryTheirPayloadAsText) {
    EXPECT_EQ(event_message("remind://fired", R"({"id":"n1","missed":false})"),
              R"({"kind":"event","name":"remind://fired","payload":"{\"id\":\"n1\",\"missed\":false}"})");
}

TEST(Win32Bridge, BrokenTextStillMakesValidJson) {
    const auto parsed = nlohmann::json::parse(reply_message(1, false, std::string("bad \xff byte")));
    EXPECT_EQ(parsed["error"].get<std::string>(), "bad \xEF\xBF\xBD byte");
}

TEST(Win32UrlOpener, OnlyWebAddresses) {
    EXPECT_TRUE(is_web_address("https://example.com"));
    EXPECT_TRUE(is_web_address("HTTP://example.com"));
    for (const char* url : {"file:///C:/x", "javascript:alert(1)", "ms-settings:", "https", "httpx://a", ""})
        EXPECT_FALSE(is_web_address(url)) << url;
}

}  // namespace
}  // namespace quillpad::platform::win32
