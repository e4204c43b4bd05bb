#include "remind/reminder_window.hpp"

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

}  // namespace

std::string reminder_label(const std::string& id) { return kReminderLabelPrefix + id; }

platform::WindowOptions reminder_window_options(const std::string& id,
                                                const std::optional<platform::MonitorInfo>& primary) {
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
        o.y = (primary->y + static_cast<double>(primary->height)) / primary->scale - kHeight - kBottomGap;
    }
    return o;
}

void ring(RemindContext& ctx, const std::string& id, bool missed) {
    auto& shell = ctx.windows.shell;
    windows::wake_note(ctx.windows, id);  // its page shows the reminder as rung
    bool created = false;
    try {
        created = shell.create_window_if_missing(reminder_window_options(id, primary_monitor(shell)));
    } catch (const std::exception& e) {
        logging::logger("remind")->warn("创建提醒窗失败: {}", e.what());
        return;
    }
    if (created) {
        ctx.when_page_ready(reminder_label(id), [&shell, id, missed] { tell_fired(shell, id, missed); });
        return;
    }
    const auto label = reminder_label(id);
    windows::drop_failure("show " + label, [&] { shell.show(label); });
    windows::drop_failure("focus " + label, [&] { shell.set_focus(label); });
    tell_fired(shell, id, missed);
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
