#include "platform/gtk/fd_watch.hpp"

#include <glib-unix.h>

namespace quillpad::platform::gtk {
namespace {

gboolean call_watcher(gint, GIOCondition, gpointer data) {
    return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void delete_watcher(gpointer data) { delete static_cast<std::function<bool()>*>(data); }

}  // namespace

void watch_readable(int fd, std::function<bool()> on_readable) {
    const auto condition = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR | G_IO_NVAL);
    g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, condition, call_watcher,
                       new std::function<bool()>(std::move(on_readable)), delete_watcher);
}

}  // namespace quillpad::platform::gtk
