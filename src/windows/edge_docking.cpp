#include "windows/edge_docking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "logging/logging.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "windows/note_windows.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {

namespace {

std::optional<notes::Note> read_note(WindowContext& ctx, const std::string& id) {
    std::optional<notes::Note> note;
    drop_failure("read note " + id, [&] { note = notes::get_note(**ctx.notes.db.lock(), id); });
    return note;
}

// Runs `change` on the stored note and saves it. False when the note is gone
// or `change` declined it as it is now (another thread changed it since it was
// read); a failed save is dropped and counts as done.
bool save_changed(WindowContext& ctx, const std::string& id,
                  const std::function<bool(notes::Note&)>& change) {
    bool accepted = true;
    drop_failure("save note " + id, [&] {
        const auto note =
            notes::update_note(ctx.notes, id, [&](notes::Note& n) { return accepted = change(n); });
        if (!note) accepted = false;
    });
    return accepted;
}

LogicalRect monitor_logical(const platform::MonitorInfo& m) {
    return {m.x / m.scale, m.y / m.scale, m.width / m.scale, m.height / m.scale};
}

// A note dragged partly past the edge before it docked would unfold mostly
// off screen: it unfolds whole on the strip's monitor.
LogicalRect onto_monitor(WindowContext& ctx, const std::string& label, LogicalRect r) {
    drop_failure("read the monitor of " + label, [&] {
        const auto monitor = ctx.shell.current_monitor(label);
        if (!monitor) return;
        const LogicalRect m = monitor_logical(*monitor);
        r.x = std::clamp(r.x, m.x, std::max(m.x, m.x + m.w - r.w));
        r.y = std::clamp(r.y, m.y, std::max(m.y, m.y + m.h - r.h));
    });
    return r;
}

}  // namespace

int32_t edge_margin(double scale) {
    const double margin = std::trunc(scale * kEdgeMargin);
    if (std::isnan(margin)) return 0;
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::clamp(margin, kMin, kMax));
}

std::optional<std::string> choose_edge(platform::PhysicalPosition pos, platform::PhysicalSize size,
                                       const platform::MonitorInfo& monitor, double scale) {
    const int32_t m = edge_margin(scale);
    const auto pw = static_cast<int32_t>(size.width);
    const auto mw = static_cast<int32_t>(monitor.width);
    if (pos.x <= monitor.x + m) return "left";
    if (pos.x + pw >= monitor.x + mw - m) return "right";
    if (pos.y <= monitor.y + m) return "top";
    return std::nullopt;
}

LogicalRect strip_rect(const std::string& edge, const LogicalRect& w, const LogicalRect& m) {
    const auto along = [](double centre, double start, double length) {
        const double low = start + kCornerGap;
        const double high = std::max(start + length - kStripLength - kCornerGap, low);
        return std::clamp(centre - kStripLength / 2, low, high);
    };
    if (edge == "left" || edge == "right") {
        const double x = edge == "left" ? m.x : m.x + m.w - kStripThickness;
        return {x, along(w.y + w.h * 0.5, m.y, m.h), kStripThickness, kStripLength};
    }
    return {along(w.x + w.w * 0.5, m.x, m.w), m.y, kStripLength, kStripThickness};
}

void check_edge(WindowContext& ctx, const std::string& id) {
    const auto label = note_label(id);
    if (!ctx.shell.has_window(label)) return;
    const auto note = read_note(ctx, id);
    if (!note || note->collapsed || note->deleted) return;
    double s = 1;
    platform::PhysicalPosition pos;
    platform::PhysicalSize size;
    std::optional<platform::MonitorInfo> monitor;
    drop_failure("read the place of " + label, [&] {
        s = ctx.shell.scale_factor(label);
        pos = ctx.shell.outer_position(label);
        size = ctx.shell.outer_size(label);
        monitor = ctx.shell.current_monitor(label);
    });
    if (!monitor) return;
    if (const auto edge = choose_edge(pos, size, *monitor, s)) {
        collapse(ctx, id, *edge, LogicalRect{pos.x / s, pos.y / s, size.width / s, size.height / s});
        return;
    }
    if (!note->edge) return;
    // A note folded since it was read keeps its edge: a strip needs one to unfold.
    const bool undocked = save_changed(ctx, id, [&](notes::Note& n) {
        if (n.collapsed || n.deleted || !n.edge) return false;
        n.edge.reset();
        n.updated_at = ctx.now();
        return true;
    });
    if (undocked) ctx.note_changed(id);
}

void collapse(WindowContext& ctx, const std::string& id, const std::string& edge,
              const std::optional<LogicalRect>& remembered) {
    const auto label = note_label(id);
    LogicalRect window, screen;
    bool placed = false;
    drop_failure("read the place of " + label, [&] {
        if (!ctx.shell.has_window(label)) return;
        const double s = ctx.shell.scale_factor(label);
        if (!read_note(ctx, id)) return;
        const auto pos = ctx.shell.outer_position(label);
        const auto size = ctx.shell.outer_size(label);
        const auto monitor = ctx.shell.current_monitor(label);
        if (!monitor) return;
        window = {pos.x / s, pos.y / s, size.width / s, size.height / s};
        screen = monitor_logical(*monitor);
        placed = true;
    });
    if (!placed) return;
    const LogicalRect strip = strip_rect(edge, window, screen);
    const bool folded = save_changed(ctx, id, [&](notes::Note& n) {
        if (n.deleted) return false;  // deleted meanwhile: it stays unfolded and free
        if (remembered) {
            n.ox = remembered->x, n.oy = remembered->y, n.ow = remembered->w, n.oh = remembered->h;
        }
        n.edge = edge;
        n.collapsed = true;
        n.x = strip.x, n.y = strip.y, n.width = strip.w, n.height = strip.h;
        n.updated_at = ctx.now();
        return true;
    });
    if (!folded) return;
    logging::logger("windows")->debug("folding {} at the {} edge", label, edge);
    drop_failure(std::string("set size ") + label, [&] { ctx.shell.set_size(label, strip.w, strip.h); });
    drop_failure(std::string("set position ") + label, [&] { ctx.shell.set_position(label, strip.x, strip.y); });
    drop_failure(std::string("set resizable ") + label, [&] { ctx.shell.set_resizable(label, false); });
    drop_failure(std::string("set opacity ") + label, [&] { ctx.shell.set_opacity(label, 1.0); });  // strips are opaque
    ctx.note_changed(id);
}

void expand_note(WindowContext& ctx, const std::string& id) {
    const auto label = note_label(id);
    if (!window_exists(ctx.shell, label)) return;
    const auto note = read_note(ctx, id);
    if (!note || !note->collapsed) return;
    LogicalRect target{120, 120, 300, 340};
    if (note->ox && note->oy && note->ow && note->oh)
        target = {*note->ox, *note->oy, std::max(*note->ow, kMinWidth),
                  std::max(*note->oh, kMinHeight)};
    target = onto_monitor(ctx, label, target);
    const bool unfolded = save_changed(ctx, id, [&](notes::Note& n) {
        if (n.deleted) return false;
        n.collapsed = false;
        n.x = target.x, n.y = target.y, n.width = target.w, n.height = target.h;
        n.updated_at = ctx.now();
        return true;
    });
    if (!unfolded) return;
    drop_failure(std::string("set resizable ") + label, [&] { ctx.shell.set_resizable(label, true); });
    drop_failure(std::string("set opacity ") + label, [&] { ctx.shell.set_opacity(label, note->opacity); });
    drop_failure(std::string("set size ") + label, [&] { ctx.shell.set_size(label, target.w, target.h); });
    drop_failure(std::string("set position ") + label, [&] { ctx.shell.set_position(label, target.x, target.y); });
    drop_failure(std::string("set focus ") + label, [&] { ctx.shell.set_focus(label); });
    ctx.note_changed(id);
}

void recollapse_note(WindowContext& ctx, const std::string& id) {
    const auto note = notes::require_note(ctx.notes, id);
    if (note.edge) collapse(ctx, id, *note.edge, std::nullopt);
}

}  // namespace quillpad::windows
