#pragma once
// The tray icon: a GtkStatusIcon (XEmbed) with the program's picture, its
// tooltip and a menu that a right click opens. Main thread only.
#include <gtk/gtk.h>

#include "platform/shell.hpp"

namespace quillpad::platform::gtk {

class Tray {
public:
    // Throws ShellError when the picture, the icon or the menu cannot be
    // made; returns whether a notification area is there to show it.
    bool build(TrayIcon icon);
    void set_visible(bool visible);  // nothing before build

private:
    TrayIcon icon_;  // its handlers are called with a pointer to it
    GtkStatusIcon* status_icon_ = nullptr;
    GtkWidget* menu_ = nullptr;
};

// True when a tray manager owns the screen's system tray selection.
bool notification_area_present();

// How the core sees a press on the icon.
TrayClick tray_click_of(const GdkEventButton& event);

}  // namespace quillpad::platform::gtk
