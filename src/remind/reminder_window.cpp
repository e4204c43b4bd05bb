#include "remind/reminder_window.hpp"

#include <algorithm>

#include "logging/logging.hpp"
#include "platform/publish.hpp"
#include "remind/remind_context.hpp"
#include "windows/note_sleep.hpp"
#include "windows/shell_requests.hpp"

namespace quillpad::remind {

namespace {

constexpr double kWidth = 360;
constexpr double kHeight = 200;
// Distance of the window's far corner from the monitor's bottom-right corner.
constexpr double kRightGap = 16;
constexpr double kBottomGap = 24;

void tell_fired(platform::Shell& shell, const std::string& id, bool missed) {
    const nlohmann::ordered_json payload = {{"id", id}, {"missed", missed}};
    windows::drop_failure("send remind://fired to " + reminder_label(id),
                          [&] { shell.emit_to(reminder_label(id), "remind://fired", payload); });
}

std::optional<platform::MonitorInfo> primary_monitor(platform::Shell& shell) {
    std::optional<platform::MonitorInfo> primary;
    windows::drop_failure("query the primary monitor", [&] { primary = shell.primary_monitor(); });
    return primary;
}

// Each window of a stack sits this far above the one before it.
constexpr double kStackStep = 28;

// `corner_y` moved up `stack_index` steps, kept within the work area (the
// steps start again from the corner where they would leave it).
double stacked_y(double corner_y, const platform::MonitorInfo& monitor, int stack_index) {
    if (!monitor.work_area) return corner_y - kStackStep * stack_index;
    const double top = monitor.work_area->y / monitor.scale;
    const double lowest = (monitor.work_area->y + static_cast<double>(monitor.work_area->height)) / monitor.scale - kHeight;
    const double start = std::min(corner_y, lowest);
    const int steps = std::max(1, static_cast<int>((start - top) / kStackStep) + 1);
    return std::max(top, start - kStackStep * (stack_index % steps));
}

int open_reminder_windows(platform::Shell& shell) {
    std::vector<std::string> labels;
    windows::drop_failure("list windows", [&] { labels = shell.window_labels(); });
    return static_cast<int>(std::ranges::count_if(
        labels, [](const std::string& label) { return label.starts_with(kReminderLabelPrefix); }));
}

// True when it made a new window.
bool ring_one(RemindContext& ctx, const Ring& ring, const std::optional<platform::MonitorInfo>& primary,
              int stack_index) {
    auto& shell = ctx.windows.shell;
    windows::wake_note(ctx.windows, ring.id);  // its page shows the reminder as rung
    bool created = false;
    try {
        created = shell.create_window_if_missing(reminder_window_options(ring.id, primary, stack_index));
    } catch (const std::exception& e) {
        logging::logger("remind")->warn("创建提醒窗失败: {}", e.what());
        return false;
    }
    const std::string id = ring.id;
    const bool missed = ring.missed;
    if (created) {
        ctx.when_page_ready(reminder_label(id), [&shell, id, missed] { tell_fired(shell, id, missed); });
        return true;
    }
    const auto label = reminder_label(id);
    windows::drop_failure("show " + label, [&] { shell.show(label); });
    windows::drop_failure("focus " + label, [&] { shell.set_focus(label); });
    tell_fired(shell, id, missed);
    return false;
}

}  // namespace

std::string reminder_label(const std::string& id) { return kReminderLabelPrefix + id; }

platform::WindowOptions reminder_window_options(const std::string& id,
                                                const std::optional<platform::MonitorInfo>& primary,
                                                int stack_index) {
    platform::WindowOptions o;
    o.label = reminder_label(id);
    o.url = "index.html#reminder/" + id;
    o.title = "便签提醒";
    o.width = kWidth;
    o.height = kHeight;
    o.resizable = false;
    o.visible = false;  // the page shows itself once loaded
    o.decorations = false;
    o.transparent = true;
    o.shadow = false;
    o.skip_taskbar = false;
    o.always_on_top = true;
    if (primary && primary->scale > 0) {
        o.x = (primary->x + static_cast<double>(primary->width)) / primary->scale - kWidth - kRightGap;
        const double corner_y =
            (primary->y + static_cast<double>(primary->height)) / primary->scale - kHeight - kBottomGap;
        o.y = stacked_y(corner_y, *primary, stack_index);
    }
    return o;
}

void ring_all(RemindContext& ctx, std::vector<Ring> rings) {
    if (rings.empty()) return;
    auto& shell = ctx.windows.shell;
    try {
        shell.run_on_main([&ctx, rings = std::move(rings)] {
            auto& shell = ctx.windows.shell;
            const auto primary = primary_monitor(shell);
            int stack_index = open_reminder_windows(shell);
            for (const auto& ring : rings)
                if (ring_one(ctx, ring, primary, stack_index)) ++stack_index;
        });
    } catch (const std::exception& e) {
        logging::logger("remind")->warn("提醒无法交给主循环: {}", e.what());
    }
}

void on_window_event(RemindContext& ctx, const platform::WindowEvent& event) {
    if (event.label.rfind(kReminderLabelPrefix, 0) != 0) return;
    if (event.kind == platform::WindowEventKind::PageLoaded) ctx.pages.loaded(event.label);
    if (event.kind == platform::WindowEventKind::Destroyed) ctx.pages.gone(event.label);
}

void close_reminder_window(RemindContext& ctx, const std::string& id) {
    const auto label = reminder_label(id);
    auto& shell = ctx.windows.shell;
    windows::drop_failure("close " + label, [&] {
        if (shell.has_window(label)) shell.destroy(label);
    });
}

}  // namespace quillpad::remind
