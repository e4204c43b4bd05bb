#pragma once
// The sync engine: push writes a record for every local change not yet in
// the folder, pull applies the newer records other computers wrote, keeping
// the losing local text as a conflict copy.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <filesystem>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/wake_signal.hpp"
#include "commands/app_error.hpp"
#include "config/config_commands.hpp"
#include "notes/note_context.hpp"
#include "sync/record_files.hpp"

namespace quillpad::sync {

// Local tombstones older than this are purged at the end of a pull.
inline constexpr int64_t kTombstoneLifeMs = 2'592'000'000;

// Told what a pull changed; called with no lock held.
class SyncEvents {
public:
    virtual ~SyncEvents() = default;
    // A note this computer did not have; its window is due.
    virtual void note_arrived(const notes::Note& note) = 0;
    // A note replaced (or deleted) by a newer remote version.
    virtual void note_replaced(const notes::Note& before, const notes::Note& after) = 0;
    // "sync://status" after a manual sync.
    virtual void status(const nlohmann::ordered_json& payload) = 0;
};

// Even with nothing changed, the folder is listed again this often, for
// writers that change a record in place (the folder's stamp stays), and
// every file is read again less often, for those that keep its size and time.
inline constexpr std::chrono::seconds kListingPeriod{60};
inline constexpr std::chrono::minutes kFullReadPeriod{10};

// What tells a cycle with work from an idle one: the folder, the notes
// folder's own version and the database's count of changes. The same at
// the start of two cycles, after a first that went through: nothing moved.
struct CycleStamp {
    std::filesystem::path root;
    std::optional<FileVersion> folder;
    int64_t changes = 0;
    int64_t data_version = 0;
    bool operator==(const CycleStamp&) const = default;
};

struct SyncContext {
    SyncContext(notes::NoteDb& d, notes::ContentCipher& k, config::SharedConfig& c, SyncEvents& e,
                std::function<std::string()> name, std::function<int64_t()> clock)
        : db(d), cipher(k), config(c), events(e), device_name(std::move(name)), now(std::move(clock)) {}

    notes::NoteDb& db;
    // Tells whether an encrypted version opens on this computer.
    notes::ContentCipher& cipher;
    config::SharedConfig& config;
    SyncEvents& events;
    std::function<std::string()> device_name;
    std::function<int64_t()> now;
    // Held for a whole cycle: the worker and a manual sync take turns.
    std::mutex cycle;
    // Used only under `cycle`.
    RecordReader reader;
    // Notes whose record could not be written or taken, each warned about
    // once until it goes through. Used only under `cycle`.
    std::unordered_set<std::string> failing;
    // The stamp of the last cycle that went through with nothing to doubt,
    // and when the folder was last listed and the reader last started
    // afresh. Used only under `cycle`.
    std::optional<CycleStamp> quiet;
    std::chrono::steady_clock::time_point listed_at{}, full_read_at{};

    // How the last cycle ended, for the settings page; a lock of its own, so
    // that reading it never waits for a cycle.
    struct Outcome {
        std::optional<std::string> error;  // as shown to the user
        int64_t at = 0;                    // 0: no cycle yet
    };
    Outcome outcome() const;
    void set_outcome(std::optional<std::string> error);

private:
    mutable std::mutex outcome_lock_;
    Outcome outcome_;
};

struct PushResult {
    int pushed = 0;
    int failed = 0;  // records not written; the others were
    std::optional<commands::AppError> first_error;
};

struct PullResult {
    int applied = 0;
    int conflicts = 0;
    int failed = 0;  // records not taken; the others were
    std::optional<commands::AppError> first_error;
};

// This installation's 48-hex-digit id, created on first use.
std::string device_id(notes::NoteDb& db);

// The folder to sync with, symbolic links in its path resolved; nothing
// while sync is off or has no folder.
std::optional<std::filesystem::path> configured_folder(SyncContext& ctx);

// Each throws commands::AppError (Sync "同步未配置" when sync is off or has
// no folder, Sync when the folder is missing or cannot be written); one
// record that fails is counted and logged, and the others still go. The
// caller holds `ctx.cycle`.
PushResult push(SyncContext& ctx);
PullResult pull(SyncContext& ctx);

// The next push writes these notes again where the folder holds this
// computer's record of them, also when their stamp did not change. Waits for
// a running cycle; nothing while sync is off.
void push_again(SyncContext& ctx, const std::vector<std::string>& ids);

// The worker's cycle: push, then pull; how it ended is kept for the status.
void run_cycle(SyncContext& ctx);
// sync_now_cmd: a push, then a pull; the first failure of either is
// returned (after the pull ran) and kept for the status; waits for a
// running cycle.
nlohmann::ordered_json sync_now(SyncContext& ctx);

// 0 counts as 1; at most one minute.
std::chrono::seconds clamp_interval(uint64_t seconds);

// Waits for the interval or the wake-up, then runs a cycle, for as long as
// `keep_going` says.
void run_sync_worker(SyncContext& ctx, base::WakeSignal& wake,
                     const std::function<bool()>& keep_going = [] { return true; });

}  // namespace quillpad::sync
