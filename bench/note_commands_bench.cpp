// Times the hottest note commands through the command table on databases of
// 1,000 and 10,000 notes, and what the vault adds to them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "app/app_context.hpp"
#include "app/application.hpp"
#include "fake_shell/fake_shell.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "remind/scheduler.hpp"

using namespace quillpad;

namespace {

std::string short_text(int i) { return "note number " + std::to_string(i) + "\nwith a second line"; }

// About 24 words of mixed Chinese and Latin in six-word lines, different for each note.
std::string realistic_text(int i) {
    static const char* const kWords[] = {
        "会议纪要", "买菜", "周报", "项目进度", "Weekly sync", "deadline", "客户反馈", "release notes",
        "读书笔记", "TODO", "预算", "design review", "报销", "电话回访", "快递单号", "meeting"};
    std::string text;
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
    for (int w = 0; w < 24; ++w) {
        x = x * 1103515245u + 12345u;
        text += kWords[(x >> 16) % std::size(kWords)];
        text += (w % 6 == 5) ? "\n" : " ";
    }
    return text + std::to_string(i);
}

struct SeededApp {
    explicit SeededApp(int notes, const std::string& tag = "",
                       std::string (*text)(int) = short_text) : text_of(text) {
        dir = std::filesystem::temp_directory_path() /
              ("quillpad-bench-" + tag + std::to_string(notes));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        app::ApplicationOptions options{[d = dir] { return d; }, false, false, [](int) {}};
        app = std::make_unique<app::Application>(shell, options);
        app->startup();
        seed(notes);
    }
    ~SeededApp() { std::filesystem::remove_all(dir); }

    void seed(int count) {
        auto db = app->context()->state->db.lock();
        (*db)->exec("BEGIN");
        for (int i = 1; i < count; ++i) {
            notes::Note n;
            n.id = notes::new_note_id();
            n.content = text_of(i);
            n.content_hash = notes::content_fingerprint(n.content, false);
            n.x = 100 + i % 500, n.y = 100 + i % 300, n.width = 300, n.height = 340;
            n.created_at = n.updated_at = i;
            notes::insert_note(**db, n);
            ids.push_back(n.id);
        }
        (*db)->exec("COMMIT");
    }

    platform::CommandReply call(const std::string& name, const nlohmann::json& args) {
        return shell.call(name, args);
    }
    const std::string& some_id(int64_t i) { return ids[static_cast<size_t>(i) % ids.size()]; }

    std::filesystem::path dir;
    testing::FakeShell shell;
    std::unique_ptr<app::Application> app;
    std::vector<std::string> ids;
    std::string (*text_of)(int);
};

SeededApp& seeded(int notes) {
    static std::map<int, std::unique_ptr<SeededApp>> apps;
    auto& slot = apps[notes];
    if (!slot) slot = std::make_unique<SeededApp>(notes);
    return *slot;
}

void BM_GetNote(benchmark::State& state) {
    auto& app = seeded(static_cast<int>(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(app.call("get_note_cmd", {{"id", app.some_id(i++)}}));
}

void BM_SaveNoteContent(benchmark::State& state) {
    auto& app = seeded(static_cast<int>(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        auto reply = app.call("save_note_content_cmd",
                              {{"id", app.some_id(i)}, {"content", "edit " + std::to_string(i)}});
        ++i;
        benchmark::DoNotOptimize(reply);
    }
}

void BM_PatchNoteMeta(benchmark::State& state) {
    auto& app = seeded(static_cast<int>(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        auto reply = app.call("patch_note_meta_cmd",
                              {{"id", app.some_id(i)}, {"patch", {{"fontSize", 11 + i % 20}}}});
        ++i;
        benchmark::DoNotOptimize(reply);
    }
}

// 10,000 notes of realistic text; without the index's triggers when asked,
// to show what keeping the index in step adds to a save.
SeededApp& realistic(bool indexed) {
    static std::map<bool, std::unique_ptr<SeededApp>> apps;
    auto& slot = apps[indexed];
    if (slot) return *slot;
    slot = std::make_unique<SeededApp>(10000, indexed ? "fts-" : "plain-", realistic_text);
    if (!indexed) {
        for (const char* trigger : {"notes_fts_insert", "notes_fts_update", "notes_fts_delete"})
            (*slot->app->context()->state->db.lock())->exec(std::string("DROP TRIGGER ") + trigger);
    }
    return *slot;
}

// Arg: 0 a common Chinese word, 1 a Latin word in other case, 2 a rare
// number, 3 two characters (scanned, not indexed).
void BM_SearchNotes(benchmark::State& state) {
    static const char* const kQueries[] = {"项目进度", "RELEASE", "9876", "周报"};
    auto& app = realistic(true);
    const nlohmann::json args{{"query", kQueries[state.range(0)]}};
    for (auto _ : state) benchmark::DoNotOptimize(app.call("search_notes_cmd", args));
}

// Arg: 1 with the search index kept in step, 0 without it.
void BM_SaveRealisticContent(benchmark::State& state) {
    auto& app = realistic(state.range(0) != 0);
    int64_t i = 0;
    for (auto _ : state) {
        auto reply = app.call("save_note_content_cmd",
                              {{"id", app.some_id(i * 7919)}, {"content", realistic_text(static_cast<int>(i) + 20000)}});
        ++i;
        benchmark::DoNotOptimize(reply);
    }
}

void BM_ListNotes(benchmark::State& state) {
    auto& app = seeded(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(app.call("list_notes_cmd", nlohmann::json::object()));
}

// Sets a master password and encrypts the first `count` notes.
void encrypt_notes(SeededApp& app, size_t count) {
    app.call("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", "bench-0"}});
    for (size_t i = 0; i < count; ++i) app.call("vault_encrypt_note_cmd", {{"id", app.ids[i]}});
}

// Compare with BM_SaveNoteContent at the same size: one AES-GCM pass more.
void BM_SaveEncryptedNoteContent(benchmark::State& state) {
    constexpr size_t kEncrypted = 100;
    static auto& app = [] () -> SeededApp& {
        auto& seeded_app = seeded(10000);
        encrypt_notes(seeded_app, kEncrypted);
        return seeded_app;
    }();
    int64_t i = 0;
    for (auto _ : state) {
        auto reply = app.call("save_note_content_cmd",
                              {{"id", app.ids[static_cast<size_t>(i) % kEncrypted]},
                               {"content", "edit " + std::to_string(i)}});
        ++i;
        benchmark::DoNotOptimize(reply);
    }
}

// A change re-encrypts state.range(0) notes besides its four Argon2 runs;
// the line with 0 notes is the Argon2 part alone.
void BM_ChangePassword(benchmark::State& state) {
    SeededApp app(1001, "vault-" + std::to_string(state.range(0)) + "-");
    encrypt_notes(app, static_cast<size_t>(state.range(0)));
    int64_t round = 0;
    for (auto _ : state) {
        auto reply = app.call("vault_set_password_cmd",
                              {{"oldPassword", "bench-" + std::to_string(round)},
                               {"newPassword", "bench-" + std::to_string(round + 1)}});
        ++round;
        if (!reply.ok) state.SkipWithError(reply.error.c_str());
    }
}

}  // namespace

// One reminder pass with none due: a third of the notes armed for later, a
// fifth fired long ago.
void BM_DueCheckPassNoneDue(benchmark::State& state) {
    auto& s = seeded(static_cast<int>(state.range(0)));
    {
        auto db = s.app->context()->state->db.lock();
        (*db)->exec("UPDATE notes SET remind_at=4000000000000+rowid, remind_fired=0 WHERE rowid%3=0");
        (*db)->exec("UPDATE notes SET remind_at=1, remind_fired=1 WHERE rowid%5=0");
    }
    auto& reminders = s.app->context()->reminders;
    const int64_t now = notes::now_millis();
    for (auto _ : state) benchmark::DoNotOptimize(remind::run_due_check(reminders, now));
}

BENCHMARK(BM_GetNote)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNoteContent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatchNoteMeta)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchNotes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRealisticContent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListNotes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueCheckPassNoneDue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEncryptedNoteContent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangePassword)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
