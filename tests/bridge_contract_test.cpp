// The command table held to the list of commands and events that pages and
// core share (contract/bridge.json).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "commands/command_table.hpp"
#include "test_app.hpp"

using namespace quillpad;
using commands::ArgSpec;
using commands::ArgType;
using commands::CommandSpec;
using commands::CommandTable;
using Json = nlohmann::json;
using ::testing::ElementsAreArray;

namespace {

Json load_bridge_list() {
    std::ifstream in(QUILLPAD_BRIDGE_LIST);
    return Json::parse(in);
}

std::string listed_type(const ArgSpec& arg) {
    static const std::map<ArgType, std::string> names = {
        {ArgType::String, "string"},   {ArgType::Integer, "integer"}, {ArgType::Number, "number"},
        {ArgType::Boolean, "boolean"}, {ArgType::Object, "object"},
    };
    return names.at(arg.type) + (arg.optional ? "|null" : "");
}

Json listed_form(const std::vector<ArgSpec>& args) {
    Json out = Json::object();
    for (const auto& arg : args) out[arg.key] = listed_type(arg);
    return out;
}

// One line per disagreement between the registered commands and the list.
std::vector<std::string> disagreements(const CommandTable& table, const Json& list) {
    std::vector<std::string> found;
    const auto& listed = list.at("commands");
    for (const auto& [name, spec] : table.commands()) {
        if (!listed.contains(name)) {
            found.push_back(name + ": registered but not listed");
            continue;
        }
        const auto& entry = listed.at(name);
        if (entry.at("status") == "planned")
            found.push_back(name + ": registered but still marked planned");
        if (const auto args = listed_form(spec.args); args != entry.at("args"))
            found.push_back(name + ": registered with arguments " + args.dump() +
                            ", listed with " + entry.at("args").dump());
    }
    for (const auto& [name, entry] : listed.items()) {
        const auto& status = entry.at("status");
        if (status != "built" && status != "planned")
            found.push_back(name + ": unknown status " + status.dump());
        if (status == "built" && !table.contains(name))
            found.push_back(name + ": marked built but not registered");
    }
    return found;
}

// True when `value` has the listed shape: a JSON type name, the literal
// true, or an object with exactly the listed members.
bool has_shape(const Json& value, const Json& shape) {
    if (shape.is_object()) {
        if (!value.is_object() || value.size() != shape.size()) return false;
        for (const auto& [key, member] : shape.items())
            if (!value.contains(key) || !has_shape(value.at(key), member)) return false;
        return true;
    }
    if (shape == "true") return value == true;
    if (shape == "string") return value.is_string();
    if (shape == "boolean") return value.is_boolean();
    if (shape == "integer") return value.is_number_integer();
    return false;
}

}  // namespace

TEST(BridgeList, RegisteredCommandsAgreeWithTheList) {
    quillpad::testing::TestApp app;
    EXPECT_THAT(disagreements(app.ctx().commands, load_bridge_list()),
                ElementsAreArray(std::vector<std::string>{}));
}

TEST(BridgeList, EveryKindOfDisagreementIsReported) {
    const auto list = Json::parse(R"({"commands": {
        "a_cmd": {"status": "built", "args": {"id": "string"}},
        "b_cmd": {"status": "planned", "args": {}},
        "c_cmd": {"status": "built", "args": {"groupId": "string|null"}}}})");
    const CommandSpec a{"a_cmd", {{"id", ArgType::String}}, nullptr};
    const CommandSpec c{"c_cmd", {{"groupId", ArgType::String, true}}, nullptr};
    struct Case {
        const char* name;
        std::vector<CommandSpec> registered;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"agrees", {a, c}, {}},
        {"planned but registered", {a, {"b_cmd", {}, nullptr}, c},
         {"b_cmd: registered but still marked planned"}},
        {"not listed", {a, c, {"d_cmd", {}, nullptr}}, {"d_cmd: registered but not listed"}},
        {"built but missing", {a}, {"c_cmd: marked built but not registered"}},
        {"other key", {{"a_cmd", {{"noteId", ArgType::String}}, nullptr}, c},
         {R"(a_cmd: registered with arguments {"noteId":"string"}, listed with {"id":"string"})"}},
        {"other type", {{"a_cmd", {{"id", ArgType::Integer}}, nullptr}, c},
         {R"(a_cmd: registered with arguments {"id":"integer"}, listed with {"id":"string"})"}},
        {"required where null is listed", {a, {"c_cmd", {{"groupId", ArgType::String}}, nullptr}},
         {R"(c_cmd: registered with arguments {"groupId":"string"}, listed with {"groupId":"string|null"})"}},
    };
    for (const auto& c : cases) {
        CommandTable table;
        for (const auto& spec : c.registered) table.add(spec);
        EXPECT_THAT(disagreements(table, list), ElementsAreArray(c.expected)) << c.name;
    }
}

TEST(BridgeList, EventsTheCoreSendsAreListedWithTheirPayloads) {
    quillpad::testing::TestApp app;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    app.ok("save_note_content_cmd", {{"id", id}, {"content", "x"}});
    app.ok("upsert_group_cmd", {{"group", {{"id", "g"}, {"name", "G"}, {"sort", 0}}}});
    app.ok("delete_group_cmd", {{"id", "g"}});
    app.ok("save_general_config_cmd", {{"general", {{"defaultColor", "blue"}}}});
    app.ok("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", "secret"}});
    app.ok("vault_lock_cmd");
    const auto listed = load_bridge_list().at("events");
    std::set<std::string> sent;
    for (const auto& event : app.shell.events) {
        sent.insert(event.name);
        ASSERT_TRUE(listed.contains(event.name)) << event.name << " is not listed";
        EXPECT_TRUE(has_shape(event.payload, listed.at(event.name).at("payload")))
            << event.name << " sent " << event.payload.dump();
    }
    EXPECT_EQ(sent, (std::set<std::string>{"note://changed", "groups://changed", "config://changed",
                                           "vault://changed"}));
}
