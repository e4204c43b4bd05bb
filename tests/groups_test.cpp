// Groups and assigning notes to them.
#include <gtest/gtest.h>

#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

namespace {
Json group(const std::string& id, const std::string& name, int sort, Json color = nullptr) {
    return {{"group", {{"id", id}, {"name", name}, {"color", color}, {"sort", sort}}}};
}
}  // namespace

TEST(Groups, ListedBySortThenNameAndUpsertReplacesById) {
    TestApp app;
    app.ok("upsert_group_cmd", group("b", "Beta", 1));
    app.ok("upsert_group_cmd", group("a", "Alpha", 1, "blue"));
    app.ok("upsert_group_cmd", group("z", "Zed", 0));
    auto list = app.ok("list_groups_cmd");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["id"], "z");
    EXPECT_EQ(list[1]["name"], "Alpha");
    EXPECT_EQ(list[1].dump(), R"({"id":"a","name":"Alpha","color":"blue","sort":1})");
    app.ok("upsert_group_cmd", group("a", "  Renamed ", 9));
    list = app.ok("list_groups_cmd");
    EXPECT_EQ(list[2]["name"], "  Renamed ");
    EXPECT_TRUE(list[2]["color"].is_null());
}

TEST(Groups, NewGroupsGetFreshIdsAndBlankNamesAreRefused) {
    TestApp app;
    app.ok("upsert_group_cmd", group("", "One", 0));
    app.ok("upsert_group_cmd", group("", "Two", 0));
    auto list = app.ok("list_groups_cmd");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0]["id"], list[1]["id"]);
    EXPECT_EQ(list[0]["id"].get<std::string>().size(), 24u);
    EXPECT_EQ(app.error("upsert_group_cmd", group("", " \t\u3000", 0)), "分组名不能为空");
    EXPECT_EQ(app.ok("list_groups_cmd").size(), 2u);
}

TEST(Groups, AddingAndRenamingTellThePagesWithTheGroupsId) {
    TestApp app;
    app.shell.events.clear();
    app.ok("upsert_group_cmd", group("g", "Work", 0));
    app.ok("upsert_group_cmd", group("g", "Renamed", 0));
    const auto sent = app.shell.events_named("groups://changed");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].payload, "g");
    app.error("upsert_group_cmd", group("g", " ", 0));
    EXPECT_EQ(app.shell.events_named("groups://changed").size(), 2u) << "a refused name changed nothing";
}

struct NameLengthCase {
    std::string name;
    bool accepted;
};

TEST(Groups, NamesAreLimitedTo40CharactersNotBytes) {
    const NameLengthCase cases[] = {
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {[] { std::string s; for (int i = 0; i < 40; ++i) s += "组"; return s; }(), true},
        {[] { std::string s; for (int i = 0; i < 41; ++i) s += "组"; return s; }(), false},
    };
    for (const auto& c : cases) {
        TestApp app;
        if (c.accepted) {
            app.ok("upsert_group_cmd", group("g", c.name, 0));
            EXPECT_EQ(app.ok("list_groups_cmd")[0]["name"], c.name);
        } else {
            EXPECT_EQ(app.error("upsert_group_cmd", group("g", c.name, 0)), "分组名不能超过 40 个字符");
            EXPECT_EQ(app.ok("list_groups_cmd").size(), 0u);
        }
    }
}

TEST(Groups, DeleteUngroupsNotesIncludingTombstonesWithoutTouchingThem) {
    TestApp app;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    app.ok("upsert_group_cmd", group("g", "G", 0));
    app.ok("assign_note_group_cmd", {{"id", id}, {"groupId", "g"}});
    app.exec("INSERT INTO notes (id, group_id, deleted, updated_at) VALUES ('tomb', 'g', 1, 77)");
    app.exec("UPDATE notes SET updated_at=55 WHERE id='" + id + "'");
    app.shell.events.clear();
    EXPECT_TRUE(app.ok("delete_group_cmd", {{"id", "g"}}).is_null());
    auto note = app.ok("get_note_cmd", {{"id", id}});
    EXPECT_TRUE(note["groupId"].is_null());
    EXPECT_EQ(note["updatedAt"], 55);
    EXPECT_TRUE(app.ok("get_note_cmd", {{"id", "tomb"}})["groupId"].is_null());
    EXPECT_EQ(app.ok("get_note_cmd", {{"id", "tomb"}})["updatedAt"], 77);
    ASSERT_EQ(app.shell.events.size(), 1u);
    EXPECT_EQ(app.shell.events[0].name, "groups://changed");
    EXPECT_EQ(app.shell.events[0].payload, "g");
    app.ok("delete_group_cmd", {{"id", "never"}});
    EXPECT_EQ(app.shell.events_named("groups://changed").size(), 2u);
}

TEST(Groups, AssignSetsAndClearsTheGroupLikeAPatch) {
    TestApp app;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    EXPECT_TRUE(app.ok("assign_note_group_cmd", {{"id", id}, {"groupId", "unknown"}}).is_null());
    EXPECT_EQ(app.ok("get_note_cmd", {{"id", id}})["groupId"], "unknown");
    app.shell.events.clear();
    app.ok("assign_note_group_cmd", {{"id", id}, {"groupId", nullptr}});
    EXPECT_TRUE(app.ok("get_note_cmd", {{"id", id}})["groupId"].is_null());
    EXPECT_EQ(app.shell.events_named("note://changed").size(), 1u);
    EXPECT_EQ(app.error("assign_note_group_cmd", {{"id", "x"}, {"groupId", "g"}}), "便签不存在");
    app.exec("UPDATE notes SET readonly=1");
    EXPECT_EQ(app.error("assign_note_group_cmd", {{"id", id}, {"groupId", "g"}}),
              "企业下发便签为只读，不能修改");
}

struct SortCase {
    const char* name;
    const char* sort_text;  // as the page's JSON would carry it
    bool accepted;
    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class GroupSortRange : public ::testing::TestWithParam<SortCase> {};

TEST_P(GroupSortRange, StoresSigned64BitSortsAndRefusesTheRest) {
    TestApp app;
    const auto& c = GetParam();
    const Json args = Json::parse(std::string(R"({"group":{"id":"g","name":"G","sort":)") +
                                  c.sort_text + "}}");
    if (c.accepted) {
        app.ok("upsert_group_cmd", args);
        EXPECT_EQ(app.ok("list_groups_cmd")[0]["sort"].dump(), c.sort_text);
    } else {
        EXPECT_EQ(app.error("upsert_group_cmd", args),
                  "invalid args `group` for command `upsert_group_cmd`: "
                  "member `sort` must be a signed 64-bit integer");
        EXPECT_TRUE(app.ok("list_groups_cmd").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, GroupSortRange,
    ::testing::Values(SortCase{"Int64Max", "9223372036854775807", true},
                      SortCase{"Int64Min", "-9223372036854775808", true},
                      SortCase{"OneAboveInt64Max", "9223372036854775808", false},
                      SortCase{"Uint64Max", "18446744073709551615", false},
                      SortCase{"OneBelowInt64Min", "-9223372036854775809", false}),
    [](const auto& info) { return std::string(info.param.name); });
