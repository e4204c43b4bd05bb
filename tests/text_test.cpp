// Generic text helpers: UTF-8 validity, base64.
#include <gtest/gtest.h>

#include "text/base64.hpp"
#include "text/utf8.hpp"

using quillpad::text::is_valid_utf8;

TEST(Utf8, WellFormedAndMalformedSequences) {
    struct Case { const char* name; std::string_view bytes; bool valid; };
    const Case cases[] = {
        {"empty", "", true},
        {"ascii with nul", std::string_view("a\0b", 3), true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe4\xb8\xad", true},
        {"four bytes", "\xf0\x9f\x98\x80", true},
        {"last code point", "\xf4\x8f\xbf\xbf", true},
        {"invalid lead", "\xff", false},
        {"lone continuation", "\x80", false},
        {"overlong two bytes", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\x80", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "a\xe4\xb8", false},
        {"bad continuation", "\xe4\x41\xad", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.name;
}

TEST(Base64, RfcVectorsBothWays) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(quillpad::text::base64_encode(bytes), encoded);
        EXPECT_EQ(quillpad::text::base64_decode(encoded), bytes) << encoded;
    }
}

TEST(Base64, MalformedTextIsRefused) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Z=g=", "=Zg=", "Zm 9"}) {
        EXPECT_EQ(quillpad::text::base64_decode(bad), std::nullopt) << bad;
    }
}
