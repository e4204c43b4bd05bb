#include "windows/note_sleep.hpp"

#include "logging/logging.hpp"
#include "notes/repository.hpp"
#include "platform/os/files.hpp"
#include "windows/edge_docking.hpp"
#include "windows/note_pictures.hpp"
#include "windows/note_windows.hpp"
#include "windows/rect_sweeper.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {

using Kind = platform::WindowEventKind;

bool SleepTable::wake_locked(Entry& entry) {
    if (entry.state != Sleep::Asleep && entry.state != Sleep::FallingAsleep) return false;
    entry.state = Sleep::Waking;
    return true;
}

bool SleepTable::record(const platform::WindowEvent& event, SteadyTime now) {
    std::lock_guard lock(mutex_);
    if (event.kind == Kind::Destroyed) {
        entries_.erase(event.label);
        return false;
    }
    // A window is looked after from its first loaded page on.
    if (event.kind == Kind::PageLoaded) entries_.try_emplace(event.label, Entry{Sleep::Awake, false, now});
    const auto found = entries_.find(event.label);
    if (found == entries_.end()) return false;
    Entry& entry = found->second;
    entry.last_activity = now;
    // A window that was to start from its picture could not: its page is live.
    if (event.kind == Kind::PageLoaded && entry.state == Sleep::Asleep) entry.state = Sleep::Awake;
    switch (event.kind) {
        case Kind::PointerEntered:
            entry.pointer_inside = true;
            return wake_locked(entry);
        case Kind::PointerLeft:
            entry.pointer_inside = false;
            return false;
        case Kind::FocusIn:
            return wake_locked(entry);
        case Kind::KeyPressed:
            return wake_locked(entry);
        case Kind::Asleep:
            // A wake asked meanwhile goes on: the shell has it next.
            if (entry.state == Sleep::FallingAsleep) entry.state = Sleep::Asleep;
            return false;
        case Kind::SleepRefused:
        case Kind::Woken:
            entry.state = Sleep::Awake;
            return false;
        default:
            return false;
    }
}

std::vector<std::string> SleepTable::take_due(SteadyTime now) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> due;
    if (idle_.count() <= 0) return due;
    for (auto& [label, entry] : entries_) {
        // A focused note may sleep: its keys wake it and are held for its page.
        // The pointer resting on it would wake it with no event to say so.
        if (entry.state != Sleep::Awake || entry.pointer_inside) continue;
        if (now - entry.last_activity < idle_) continue;
        entry.state = Sleep::FallingAsleep;
        due.push_back(label);
    }
    return due;
}

void SleepTable::keep_awake(const std::string& label, SteadyTime now) {
    std::lock_guard lock(mutex_);
    if (auto found = entries_.find(label); found != entries_.end()) {
        found->second.state = Sleep::Awake;
        found->second.last_activity = now;
    }
}

void SleepTable::started_asleep(const std::string& label, SteadyTime now) {
    std::lock_guard lock(mutex_);
    entries_[label] = Entry{Sleep::Asleep, false, now};
}

bool SleepTable::begin_wake(const std::string& label) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(label);
    return found != entries_.end() && wake_locked(found->second);
}

std::vector<std::string> SleepTable::sleeping() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, entry] : entries_)
        if (entry.state == Sleep::Asleep || entry.state == Sleep::FallingAsleep) labels.push_back(label);
    return labels;
}

bool SleepTable::pointer_inside(const std::string& label) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(label);
    return found != entries_.end() && found->second.pointer_inside;
}

void SleepTable::note_unfolded_on_wake(const std::string& label) {
    std::lock_guard lock(mutex_);
    unfolded_on_wake_.insert(label);
}

bool SleepTable::take_unfolded_on_wake(const std::string& label) {
    std::lock_guard lock(mutex_);
    return unfolded_on_wake_.erase(label) > 0;
}

std::optional<Sleep> SleepTable::state_of(const std::string& label) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(label);
    if (found == entries_.end()) return std::nullopt;
    return found->second.state;
}

namespace {

void log_state(const platform::WindowEvent& event) {
    if (event.kind == Kind::Asleep) logging::logger("windows")->debug("{} asleep", event.label);
    if (event.kind == Kind::Woken) logging::logger("windows")->debug("{} woken", event.label);
}

void wake_window(WindowContext& ctx, const std::string& label) {
    if (!ctx.sleep->begin_wake(label)) return;
    drop_failure("wake " + label, [&] { ctx.shell.wake_window(label); });
}

bool may_sleep(WindowContext& ctx, const std::string& id) {
    bool allowed = false;
    drop_failure("read note " + id, [&] {
        const auto note = notes::get_note(**ctx.notes.db.lock(), id);
        allowed = note && !note->deleted && !note->encrypted;
    });
    return allowed;
}

}  // namespace

void on_sleep_event(WindowContext& ctx, const platform::WindowEvent& event, SteadyTime now) {
    if (!note_id_of(event.label)) return;
    log_state(event);
    const bool wake = ctx.sleep->record(event, now);
    const auto id = *note_id_of(event.label);
    if (event.kind == Kind::Asleep && ctx.sleep->state_of(event.label) == Sleep::Asleep)
        keep_picture_key(ctx, id);
    if (event.kind == Kind::Woken && ctx.sleep->take_unfolded_on_wake(event.label) &&
        !ctx.sleep->pointer_inside(event.label))
        drop_failure("fold " + event.label + " again", [&] { recollapse_note(ctx, id); });
    if (!wake) return;
    logging::logger("windows")->debug("waking {}", event.label);
    drop_failure("wake " + event.label, [&] { ctx.shell.wake_window(event.label); });
    // A sleeping strip's page cannot see the pointer come: it unfolds as the
    // page would have made it.
    if (event.kind != Kind::PointerEntered) return;
    ctx.sleep->note_unfolded_on_wake(event.label);
    expand_note(ctx, id);
}

void put_idle_notes_to_sleep(WindowContext& ctx, SteadyTime now) {
    for (const auto& label : ctx.sleep->take_due(now)) {
        const auto id = note_id_of(label);
        if (!id || !may_sleep(ctx, *id)) {
            ctx.sleep->keep_awake(label, now);
            continue;
        }
        bool asked = false;
        drop_failure("put to sleep " + label, [&] {
            ctx.shell.sleep_window(label, platform::path_to_utf8(picture_path(ctx, *id)));
            asked = true;
        });
        if (!asked) ctx.sleep->keep_awake(label, now);
    }
}

void wake_note(WindowContext& ctx, const std::string& id) { wake_window(ctx, note_label(id)); }

void wake_all_notes(WindowContext& ctx) {
    drop_all_pictures(ctx);
    for (const auto& label : ctx.sleep->sleeping()) wake_window(ctx, label);
}

void run_sleep_sweeper(WindowContext& ctx) {
    run_sweep_loop(kSleepSweepInterval, [&ctx] {
        put_idle_notes_to_sleep(ctx, std::chrono::steady_clock::now());
        return true;
    });
}

}  // namespace quillpad::windows
