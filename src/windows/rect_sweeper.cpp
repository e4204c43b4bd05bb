#include "windows/rect_sweeper.hpp"

#include <algorithm>
#include <thread>

#include "logging/escapes.hpp"
#include "logging/logging.hpp"
#include "notes/note_store.hpp"
#include "windows/edge_docking.hpp"
#include "windows/note_windows.hpp"
#include "windows/pending_rects.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {

bool on_window_event(WindowContext& ctx, const platform::WindowEvent& event) {
    if (!note_id_of(event.label)) return false;
    switch (event.kind) {
        case platform::WindowEventKind::Moved:
        case platform::WindowEventKind::Resized:
            record_window_rect(ctx, event.label, event.kind == platform::WindowEventKind::Moved,
                               std::chrono::steady_clock::now());
            return false;
        case platform::WindowEventKind::CloseRequested:
            drop_failure("hide " + event.label, [&] { ctx.shell.hide(event.label); });
            return true;
        default:
            return false;
    }
}

void record_window_rect(WindowContext& ctx, const std::string& label, bool moved,
                        std::chrono::steady_clock::time_point now) {
    PendingRect rect{now};
    bool read = false;
    drop_failure("read the rectangle of " + label, [&] {
        const double scale = ctx.shell.scale_factor(label);
        const auto position = ctx.shell.outer_position(label);
        const auto size = ctx.shell.outer_size(label);
        rect.x = position.x / scale;
        rect.y = position.y / scale;
        rect.w = size.width / scale;
        rect.h = size.height / scale;
        read = true;
    });
    if (!read) return;
    rect.moved = moved;
    ctx.pending_rects->record(label, rect);
}

namespace {

// Stores the rectangle unless the note is a docked strip or already there
// (a press that starts a move may report the place it has). True when stored.
bool store_rect(WindowContext& ctx, const std::string& id, const PendingRect& rect) {
    bool stored = false;
    drop_failure("store the rectangle of note " + id, [&] {
        bool changed = false;
        notes::update_note(ctx.notes, id, [&](notes::Note& n) {
            if (n.collapsed) return false;
            const double width = std::max(rect.w, kMinWidth), height = std::max(rect.h, kMinHeight);
            if (n.x == rect.x && n.y == rect.y && n.width == width && n.height == height) return false;
            n.x = rect.x;
            n.y = rect.y;
            n.width = width;
            n.height = height;
            n.updated_at = ctx.now();
            return changed = true;
        });
        stored = changed;  // only once the save went through
    });
    return stored;
}

}  // namespace

void sweep_settled_rects(WindowContext& ctx, std::chrono::steady_clock::time_point now) {
    for (const auto& [label, rect] : ctx.pending_rects->take_settled(now, kSettleTime)) {
        const auto id = note_id_of(label);
        if (!id) continue;
        logging::logger("windows")->debug("{} settled at {},{} {}x{}", label, rect.x, rect.y, rect.w,
                                          rect.h);
        if (store_rect(ctx, *id, rect) && rect.moved) check_edge(ctx, *id);
    }
}

void run_sweep_loop(std::chrono::milliseconds interval, const std::function<bool()>& step) {
    for (bool going = true; going;) {
        std::this_thread::sleep_for(interval);
        logging::log_what_escapes("windows", "矩形保存", [&] { going = step(); });
    }
}

void run_rect_sweeper(WindowContext& ctx) {
    run_sweep_loop(kSweepInterval, [&ctx] {
        sweep_settled_rects(ctx, std::chrono::steady_clock::now());
        return true;
    });
}

}  // namespace quillpad::windows
