// The strict JSON reader shared by config.json and the pages' command calls.
#include <gtest/gtest.h>

#include "text/strict_json.hpp"

using quillpad::text::DuplicateKeyError;
using quillpad::text::JsonSyntaxError;
using quillpad::text::parse_json_rejecting_duplicates;

struct DuplicateCase {
    const char* name;
    const char* text;
    const char* key;  // empty: the text is accepted
    friend void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }
};

class StrictJson : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(StrictJson, RefusesAKeyTwiceInOneObjectOnly) {
    const auto& c = GetParam();
    if (*c.key == '\0') {
        EXPECT_EQ(parse_json_rejecting_duplicates(c.text), nlohmann::json::parse(c.text));
        return;
    }
    try {
        parse_json_rejecting_duplicates(c.text);
        FAIL() << "accepted " << c.text;
    } catch (const DuplicateKeyError& e) {
        EXPECT_EQ(e.key(), c.key);
        EXPECT_STREQ(e.what(), (std::string("duplicate field `") + c.key + "`").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictJson,
    ::testing::Values(DuplicateCase{"TopLevel", R"({"id":"a","id":"b"})", "id"},
                      DuplicateCase{"Nested", R"({"args":{"patch":{"pinned":true,"pinned":false}}})", "pinned"},
                      DuplicateCase{"InsideArray", R"([{"k":1},{"k":1,"k":2}])", "k"},
                      DuplicateCase{"AfterAClosedObject", R"({"a":{"x":1},"a":2})", "a"},
                      DuplicateCase{"SameKeyInSiblingObjects", R"({"a":{"k":1},"b":{"k":2}})", ""},
                      DuplicateCase{"SameKeyAtTwoDepths", R"({"k":{"k":{"k":1}}})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrictJson, MalformedTextIsASyntaxError) {
    EXPECT_THROW(parse_json_rejecting_duplicates("{\"a\":"), JsonSyntaxError);
    EXPECT_THROW(parse_json_rejecting_duplicates("{} {}"), JsonSyntaxError);
}

// nlohmann takes a NUL byte for the end of the text, so whatever follows
// one went unread: found by the config.json fuzz target.
TEST(StrictJson, ANulByteAnywhereIsASyntaxError) {
    using namespace std::string_literals;
    for (const std::string text : {"{}\0 {}"s, "{\"a\":1}\0\xfd\xff"s, "[1]\0"s, "\0{}"s, "{\"a\":\"x\0\"}"s})
        EXPECT_THROW(parse_json_rejecting_duplicates(text), JsonSyntaxError) << testing::PrintToString(text);
}
