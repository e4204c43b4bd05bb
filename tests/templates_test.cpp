// Template notes pulled from an administrator's folder: which files count,
// what a template becomes, where new ones open, how a pull refreshes them,
// and that a hostile folder only costs WARN lines.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "commands/app_error.hpp"
#include "notes/repository.hpp"
#include "platform/os/files.hpp"
#include "templates/template_file.hpp"
#include "templates/template_folder.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using platform::path_to_utf8;
using templates::TemplateFile;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Templates : ::testing::Test {
    TestApp app{false};
    fs::path folder;
    int64_t clock = 1000;

    void SetUp() override {
        app.start_with_log();
        app.ctx().notes.now = [this] { return clock; };
        folder = app.dir / "admin";
        fs::create_directories(folder);
        set_folder(path_to_utf8(folder));
    }
    void set_folder(const std::string& dir) {
        app.ok("save_templates_config_cmd", {{"templates", {{"dir", dir}}}});
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / platform::path_from_utf8(name), std::ios::binary) << text;
    }
    Json pull() { return app.ok("templates_pull_cmd"); }
    // The live note a template became; null when there is none.
    Json note_of(const std::string& name) {
        for (const auto& n : app.ok("list_notes_cmd"))
            if (n["source"] == "template:" + name) return n;
        return nullptr;
    }
};

}  // namespace

TEST(TemplateFile, ParsesObjectsAndArraysWithDefaults) {
    struct Case { const char* text; TemplateFile want; };
    const Case cases[] = {
        {R"({"name":"a"})", {"a", "", false, "blue", 14}},
        {R"( {"name":"a","content":"x\ny","todo":true,"color":"red","fontSize":20,"extra":[1]} )",
         {"a", "x\ny", true, "red", 20}},
        {R"({"fontSize":4294967295,"name":""})", {"", "", false, "blue", 4294967295u}},
        {R"(["a"])", {"a", "", false, "blue", 14}},
        {R"(["a","b",true,"mint",8])", {"a", "b", true, "mint", 8}},
        {R"({"name":"<b onclick=x>&amp;</b>","color":"not-a-key"})",
         {"<b onclick=x>&amp;</b>", "", false, "not-a-key", 14}},
    };
    for (const auto& c : cases) EXPECT_EQ(templates::parse_template_file(c.text), c.want) << c.text;
}

TEST(TemplateFile, RejectsWhatIsNotOneWellFormedTemplate) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string refused[] = {
        "\xEF\xBB\xBF{\"name\":\"a\"}",
        R"({"name":"a","name":"b"})",
        R"({"name":"a","content":"x","content":"x"})",
        R"({"content":"x"})",
        R"({"name":null})",
        R"({"name":"a","todo":"yes"})",
        R"({"name":"a","fontSize":-1})",
        R"({"name":"a","fontSize":1e10})",
        R"({"name":"a","fontSize":14.5})",
        R"({"name":"a","fontSize":4294967296})",
        R"({"name":"a"} x)",
        R"([])",
        R"(["a","b",false,"blue",14,1])",
        R"("a")",
        "{\"name\":\"\xFF\"}",
        "",
        deep,
    };
    for (const auto& text : refused)
        EXPECT_THROW(templates::parse_template_file(text), templates::TemplateParseError)
            << text.substr(0, 60);
}

TEST_F(Templates, OnlyTemplateFilesDirectlyInTheFolderAreApplied) {
    write("welcome.json", R"({"name":"plain json"})");
    write("welcome.note.json", R"({"name":"welcome"})");
    write("broken.note.json", R"({"name":)");
    fs::create_directory(folder / "y.note.json");
    std::ofstream(folder / "y.note.json" / "inner.note.json") << R"({"name":"nested"})";
    std::ofstream(folder / "huge.note.json");
    fs::resize_file(folder / "huge.note.json", 300u << 20);  // sparse
    struct Skipped {
        const char* why;
        std::string rest;  // of the line after the folder
    };
    std::vector<Skipped> skipped = {{"模板解析失败", "broken.note.json\": "},
                                    {"读取模板失败", "y.note.json\": "},
                                    {"读取模板失败", "huge.note.json\": file too large (314572800 bytes"}};
#ifndef _WIN32
    // Names Windows cannot hold (nor tell apart from welcome.note.json),
    // links Wine cannot make, and a FIFO.
    write("welcome.NOTE.json", R"({"name":"upper case"})");
    write("\xFF\xFE.note.json", R"({"name":"not utf-8"})");
    write("a\"b.note.json", "\xEF\xBB\xBF{\"name\":\"bom\"}");
    fs::create_symlink(folder / "y.note.json", folder / "x.note.json");
    fs::create_symlink("/dev/zero", folder / "dev.note.json");
    ASSERT_EQ(::mkfifo((folder / "fifo.note.json").c_str(), 0600), 0);
    skipped.insert(skipped.end(), {{"模板解析失败", "a\\\"b.note.json\": "},
                                   {"读取模板失败", "x.note.json\": "},
                                   {"读取模板失败", "dev.note.json\": "},
                                   {"读取模板失败", "fifo.note.json\": "}});
#endif

    EXPECT_EQ(pull(), Json::array({1, 0}));
    EXPECT_FALSE(note_of("welcome").is_null());
    const auto log = app.log_text();
    const std::string warn = "WARN quillpad_lib::templates: ";
    // The folder as the log quotes it (Windows' backslashes escaped), up to
    // its closing quote.
    std::string opening = templates::quoted(path_to_utf8(folder / ""));
    opening.pop_back();
    for (const auto& [why, rest] : skipped)
        EXPECT_NE(log.find(warn + why + " " + opening + rest), std::string::npos) << rest;
    for (const char* never : {"plain json", "upper case", "not utf-8", "nested"})
        EXPECT_TRUE(note_of(never).is_null()) << never;
}

TEST_F(Templates, CreationFollowsTheTemplateAndStaysReadOnly) {
    struct Case { const char* file; Json want; };
    const Case cases[] = {
        {R"({"name":"only"})",
         {{"content", ""}, {"todo", false}, {"color", "blue"}, {"fontSize", 14}}},
        {R"({"name":"small","content":"[x] a","todo":true,"color":"mint","fontSize":8})",
         {{"content", "[x] a"}, {"todo", true}, {"color", "mint"}, {"fontSize", 11}}},
        {R"(["big","<script>x</script>",false,"nope",40])",
         {{"content", "<script>x</script>"}, {"todo", false}, {"color", "nope"}, {"fontSize", 32}}},
    };
    for (const auto& c : cases) {
        const auto t = templates::parse_template_file(c.file);
        write("t.note.json", c.file);
        pull();
        const auto n = note_of(t.name);
        ASSERT_FALSE(n.is_null()) << c.file;
        for (const auto& [key, value] : c.want.items()) EXPECT_EQ(n[key], value) << key << " " << c.file;
        EXPECT_EQ(n["readonly"], true);
        EXPECT_EQ(n["opacity"], 0.98);
        EXPECT_EQ(n["width"], 300.0);
        EXPECT_EQ(n["height"], 340.0);
        EXPECT_EQ(n["device"], "");
        EXPECT_EQ(n["pinned"], false);
        EXPECT_EQ(n["groupId"], nullptr);
        EXPECT_EQ(n["createdAt"], clock);
        EXPECT_EQ(n["updatedAt"], clock);
        EXPECT_EQ(n["contentHash"], notes::content_fingerprint(t.content, t.todo));
        EXPECT_TRUE(app.shell.has_window("note-" + n["id"].get<std::string>()));
        fs::remove(folder / "t.note.json");
    }
}

TEST_F(Templates, NewNotesCascadeDownTheRightOfThePrimaryMonitor) {
    struct Case { platform::MonitorInfo monitor; double want[3][2]; };
    const Case cases[] = {
        {{0, 0, 1920, 1080, 1.0}, {{1580, 100}, {1554, 126}, {1528, 152}}},
        {{0, 0, 1920, 1080, 1.5}, {{940, 100}, {914, 126}, {888, 152}}},
        {{0, 0, 800, 520, 1.0}, {{460, 100}, {434, 126}, {408, 102}}},
    };
    for (const auto& c : cases) {
        app.exec("DELETE FROM notes");
        app.shell.monitors = {c.monitor};
        for (const char* name : {"a", "b", "c"})
            write(std::string(name) + ".note.json", std::string(R"({"name":")") + name + "\"}");
        pull();
        std::vector<std::pair<double, double>> placed;
        for (const auto& n : app.ok("list_notes_cmd")) placed.emplace_back(n["x"], n["y"]);
        std::sort(placed.begin(), placed.end(), std::greater<>());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(placed[k].first, c.want[k][0]) << c.monitor.height << " k=" << k;
            EXPECT_EQ(placed[k].second, c.want[k][1]) << c.monitor.height << " k=" << k;
        }
    }
    app.exec("DELETE FROM notes");
    app.shell.monitors.clear();
    pull();
    EXPECT_EQ(note_of("a")["x"], nullptr);
    EXPECT_EQ(note_of("a")["y"], nullptr);
}

TEST_F(Templates, ASecondPullRefreshesTheSameNotesInPlace) {
    write("a.note.json", R"({"name":"a","content":"v1","fontSize":20})");
    write("b.note.json", R"({"name":"b"})");
    EXPECT_EQ(pull(), Json::array({2, 0}));
    const auto before = note_of("a");
    app.exec("UPDATE notes SET device='desk', x=5 WHERE source='template:a'");
    clock = 2000;
    app.shell.events.clear();
    EXPECT_EQ(pull(), Json::array({0, 2}));
    EXPECT_EQ(note_of("b")["updatedAt"], 2000);

    write("a.note.json", R"({"name":"a","content":"v2","todo":true,"color":"red","fontSize":8})");
    clock = 3000;
    EXPECT_EQ(pull(), Json::array({0, 2}));
    const auto after = note_of("a");
    EXPECT_EQ(after["id"], before["id"]);
    EXPECT_EQ(after["content"], "v2");
    EXPECT_EQ(after["todo"], true);
    EXPECT_EQ(after["color"], "red");
    EXPECT_EQ(after["fontSize"], 8);  // not clamped when refreshed
    EXPECT_EQ(after["contentHash"], notes::content_fingerprint("v2", true));
    EXPECT_EQ(after["updatedAt"], 3000);
    EXPECT_EQ(after["createdAt"], before["createdAt"]);
    EXPECT_EQ(after["device"], "");
    EXPECT_EQ(after["x"], 5.0);
    bool announced = false;
    for (const auto& e : app.shell.events_named("note://changed")) announced |= e.payload == after["id"];
    EXPECT_TRUE(announced);
}

TEST_F(Templates, TheLaterListedOfTwoFilesWithOneNameWins) {
    write("first.note.json", R"({"name":"same","content":"first"})");
    write("second.note.json", R"({"name":"same","content":"second"})");
    std::string last;
    for (const auto& entry : fs::directory_iterator(folder)) last = path_to_utf8(entry.path().filename());
    EXPECT_EQ(pull(), Json::array({1, 1}));
    EXPECT_EQ(note_of("same")["content"], last == "first.note.json" ? "first" : "second");
}

TEST_F(Templates, TemplateNotesRefuseEditsButCanBeDeletedAndComeBack) {
    write("a.note.json", R"({"name":"a","content":"fixed"})");
    pull();
    const std::string id = note_of("a")["id"];
    EXPECT_EQ(app.error("save_note_content_cmd", {{"id", id}, {"content", "mine"}}),
              "企业下发便签为只读，不能修改");
    for (const Json& patch : {Json{{"todo", true}}, Json{{"color", "red"}}, Json{{"opacity", 0.5}},
                              Json{{"fontSize", 20}}})
        EXPECT_EQ(app.error("patch_note_meta_cmd", {{"id", id}, {"patch", patch}}),
                  "企业下发便签为只读，不能修改")
            << patch.dump();
    EXPECT_EQ(app.ok("get_note_cmd", {{"id", id}})["content"], "fixed");
    app.ok("delete_note_cmd", {{"id", id}});
    EXPECT_EQ(pull(), Json::array({1, 0}));
    EXPECT_NE(note_of("a")["id"], id);
}

TEST_F(Templates, StatusCountsLiveTemplateNotesAndTheFolderIsTrimmed) {
    set_folder("  " + path_to_utf8(folder) + "\t");
    write("a.note.json", R"({"name":"a"})");
    write("b.note.json", R"({"name":"b"})");
    EXPECT_EQ(pull(), Json::array({2, 0}));
    app.ok("delete_note_cmd", {{"id", note_of("b")["id"]}});
    const auto status = app.ok("templates_status_cmd");
    EXPECT_EQ(status, (Json{{"dir", "  " + path_to_utf8(folder) + "\t"}, {"pushedCount", 1}}));
}

TEST_F(Templates, AMissingOrUnsetFolderFailsThePull) {
    for (const char* blank : {"", " \t "}) {
        set_folder(blank);
        EXPECT_EQ(app.error("templates_pull_cmd"), "尚未配置企业模板目录");
    }
    set_folder(path_to_utf8(folder / "missing"));
#ifdef _WIN32
    // ERROR_FILE_NOT_FOUND, in the system's own words.
    const std::string missing = commands::AppError::io({2, std::system_category()}).message();
#else
    const std::string missing = "No such file or directory (os error 2)";
#endif
    EXPECT_EQ(app.error("templates_pull_cmd"), "读取模板目录失败: " + missing);
}
