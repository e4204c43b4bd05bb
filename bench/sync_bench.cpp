// Sync costs on 10,000 notes: a whole idle cycle, a push with nothing
// changed, a pull over unchanged record files (remembered, and read again
// from scratch), and the first pull of 10,000 new records.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/app_context.hpp"
#include "app/application.hpp"
#include "fake_shell/fake_shell.hpp"
#include "notes/repository.hpp"
#include "sync/record_files.hpp"
#include "sync/sync_engine.hpp"

using namespace quillpad;
namespace fs = std::filesystem;

namespace {

constexpr int kNotes = 10'000;

fs::path fresh_dir(const std::string& name) {
    static std::atomic<int> counter{0};
    auto dir = fs::temp_directory_path() / ("quillpad-" + name + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A folder holding kNotes records of another computer, made once.
const fs::path& filled_folder() {
    static const fs::path folder = [] {
        auto dir = fresh_dir("sync-bench-folder");
        for (int i = 0; i < kNotes; ++i) {
            sync::SyncRecord r;
            r.note.id = notes::new_note_id();
            r.note.content = "便签 " + std::to_string(i);
            r.note.content_hash = notes::content_fingerprint(r.note.content, false);
            r.note.device = "别处";
            r.note.created_at = r.note.updated_at = 1'700'000'000'000 + i;
            r.device_id = std::string(48, 'e');
            sync::write_record(dir, r);
        }
        return dir;
    }();
    return folder;
}

// A started program on its own data folder, syncing with the filled folder.
struct Computer {
    Computer() {
        app::ApplicationOptions options{[d = dir] { return d; }, false, false, [](int) {}};
        app = std::make_unique<app::Application>(shell, options);
        app->startup();
        app->context()->state->config.lock()->sync = {true, filled_folder().string(), 2};
    }
    ~Computer() {
        app.reset();
        fs::remove_all(dir);
    }
    sync::SyncContext& sync() { return app->context()->sync; }

    fs::path dir = fresh_dir("sync-bench-home");
    testing::FakeShell shell;
    std::unique_ptr<app::Application> app;
};

void BM_FirstPullOfNewRecords(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pc = std::make_unique<Computer>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sync::pull(pc->sync()));
        state.PauseTiming();
        pc.reset();
        state.ResumeTiming();
    }
}

void BM_PullUnchangedRemembered(benchmark::State& state) {
    Computer pc;
    sync::pull(pc.sync());
    for (auto _ : state) benchmark::DoNotOptimize(sync::pull(pc.sync()));
}

void BM_PullUnchangedReadingEveryFile(benchmark::State& state) {
    Computer pc;
    sync::pull(pc.sync());
    for (auto _ : state) {
        pc.sync().reader = sync::RecordReader{};
        benchmark::DoNotOptimize(sync::pull(pc.sync()));
    }
}

void BM_PushNothingChanged(benchmark::State& state) {
    Computer pc;
    sync::pull(pc.sync());  // 10,000 notes here, each already in the folder
    for (auto _ : state) benchmark::DoNotOptimize(sync::push(pc.sync()));
}

// What the worker spends every interval on a folder nobody writes to.
void BM_IdleCycle(benchmark::State& state) {
    Computer pc;
    for (int i = 0; i < 2; ++i) sync::run_cycle(pc.sync());  // takes the records, then finds nothing to do
    // As long after the last write as any quiet folder is.
    fs::last_write_time(filled_folder() / "notes", fs::file_time_type::clock::now() - std::chrono::hours(1));
    for (int i = 0; i < 2; ++i) sync::run_cycle(pc.sync());
    for (auto _ : state) sync::run_cycle(pc.sync());
}

BENCHMARK(BM_IdleCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPullOfNewRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PullUnchangedRemembered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PullUnchangedReadingEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushNothingChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
