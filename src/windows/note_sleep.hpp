#pragma once
// Which note windows sleep and when. A note nobody has pointed at, focused or
// typed into for a while sleeps: its shell keeps a picture of it and releases
// the page. A person reaching for it, or the core needing its page, wakes it.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace quillpad::windows {

struct WindowContext;

using SteadyTime = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::milliseconds kDefaultIdleBeforeSleep{60'000};
inline constexpr std::chrono::milliseconds kSleepSweepInterval{1000};

// FallingAsleep: the shell was asked and has not answered yet.
enum class Sleep { Awake, FallingAsleep, Asleep, Waking };

class SleepTable {
public:
    // A zero idle time turns sleeping off.
    explicit SleepTable(std::chrono::milliseconds idle = kDefaultIdleBeforeSleep) : idle_(idle) {}

    // Takes in what a note window's event says; true when it must wake.
    bool record(const platform::WindowEvent& event, SteadyTime now);
    // The awake windows idle for long enough, now marked as falling asleep.
    std::vector<std::string> take_due(SteadyTime now);
    // A window the core will not put to sleep now; it is idle again from `now`.
    void keep_awake(const std::string& label, SteadyTime now);
    // A window made from its picture, without a page.
    void started_asleep(const std::string& label, SteadyTime now);
    // Marks a sleeping (or falling asleep) window as waking; true when it was.
    bool begin_wake(const std::string& label);
    std::vector<std::string> sleeping();
    bool pointer_inside(const std::string& label);
    // A strip the core unfolded as it woke: once its page is live, a pointer
    // that has left meanwhile folds it again (the page never saw it leave).
    void note_unfolded_on_wake(const std::string& label);
    bool take_unfolded_on_wake(const std::string& label);
    std::optional<Sleep> state_of(const std::string& label);

private:
    struct Entry {
        Sleep state = Sleep::Awake;
        bool pointer_inside = false;
        SteadyTime last_activity;
    };
    static bool wake_locked(Entry& entry);

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::set<std::string> unfolded_on_wake_;
    std::chrono::milliseconds idle_;
};

// Handles the sleep side of a window event.
void on_sleep_event(WindowContext& ctx, const platform::WindowEvent& event, SteadyTime now);
// One pass: asks the shell to put every idle note window to sleep. Encrypted
// notes stay awake: their picture would show or keep their text.
void put_idle_notes_to_sleep(WindowContext& ctx, SteadyTime now);
// The core needs the note's page (it changed, is opened or shown): it wakes.
void wake_note(WindowContext& ctx, const std::string& id);
// Something every page shows changed (groups, settings, the vault).
void wake_all_notes(WindowContext& ctx);
// Runs forever on its own thread.
void run_sleep_sweeper(WindowContext& ctx);

}  // namespace quillpad::windows
