#include "windows/note_windows.hpp"

#include <algorithm>

#include "commands/app_error.hpp"
#include "platform/publish.hpp"
#include "windows/note_pictures.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {

std::string note_label(const std::string& id) { return kNoteLabelPrefix + id; }

std::optional<std::string> note_id_of(const std::string& label) {
    if (label.rfind(kNoteLabelPrefix, 0) != 0) return std::nullopt;
    return label.substr(kNoteLabelPrefix.size());
}

platform::WindowOptions note_window_options(const notes::Note& note) {
    platform::WindowOptions o;
    o.label = note_label(note.id);
    o.url = "index.html#note/" + note.id;
    o.title = "便签";
    // A folded note comes back as its strip, which is far below the minimum
    // size and keeps its size until it unfolds.
    const bool strip = note.collapsed && note.edge && note.width && note.height;
    if (note.width && note.height) {
        o.width = strip ? *note.width : std::max(*note.width, kMinWidth);
        o.height = strip ? *note.height : std::max(*note.height, kMinHeight);
    }
    const bool placed = note.x && note.y;
    o.x = placed ? *note.x : 120.0;
    o.y = placed ? *note.y : 120.0;
    o.min_width = kMinWidth;
    o.min_height = kMinHeight;
    o.resizable = !strip;
    o.visible = false;
    o.decorations = false;
    o.transparent = true;
    o.shadow = false;
    o.skip_taskbar = true;
    o.always_on_top = note.pinned;
    o.centered = false;
    o.opacity = window_opacity(note);
    return o;
}

double window_opacity(const notes::Note& note) { return note.collapsed ? 1.0 : note.opacity; }

void WindowContext::note_changed(const std::string& id) {
    drop_picture(*this, id);
    wake_note(*this, id);
    platform::publish(shell, "note://changed", id);
}

namespace {

bool create_if_missing(WindowContext& ctx, const platform::WindowOptions& options) {
    try {
        return ctx.shell.create_window_if_missing(options);
    } catch (const std::exception& e) {
        throw commands::AppError::window(std::string("创建便签窗口失败: ") + e.what());
    }
}

}  // namespace

bool ensure_note_window(WindowContext& ctx, const notes::Note& note) {
    return create_if_missing(ctx, note_window_options(note));
}

bool ensure_note_window_from_picture(WindowContext& ctx, const notes::Note& note) {
    auto options = note_window_options(note);
    options.picture = picture_to_start_from(ctx, note);
    if (options.picture.empty()) return create_if_missing(ctx, options);
    options.visible = true;  // no page will say when it is ready
    ctx.sleep->started_asleep(options.label, std::chrono::steady_clock::now());
    return create_if_missing(ctx, options);
}

void set_on_top_if_open(WindowContext& ctx, const std::string& id, bool on_top) {
    const auto label = note_label(id);
    drop_failure("keep on top " + label, [&] {
        if (ctx.shell.has_window(label)) ctx.shell.set_always_on_top(label, on_top);
    });
}

void set_opacity_if_open(WindowContext& ctx, const notes::Note& note) {
    const auto label = note_label(note.id);
    drop_failure("set opacity " + label, [&] {
        if (ctx.shell.has_window(label)) ctx.shell.set_opacity(label, window_opacity(note));
    });
}

void destroy_if_open(WindowContext& ctx, const std::string& id) {
    const auto label = note_label(id);
    drop_failure("close " + label, [&] {
        if (ctx.shell.has_window(label)) ctx.shell.destroy(label);
    });
}

}  // namespace quillpad::windows
