#include "platform/gtk/tray.hpp"

#include <string>

#include "platform/gtk/g_handles.hpp"
#include "platform/gtk/tray_icon_png.hpp"

// After every other header: Xlib's macros (None, Bool, Status) clash with C++ names.
#include <gdk/gdkx.h>

// GtkStatusIcon and its menu positioning are deprecated in GTK 3, yet they
// are the only way GTK offers to sit in an XEmbed notification area.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kItemIdKey = "quillpad-tray-item";

[[noreturn]] void fail(const char* what, GError* error) {
    const ErrorPtr owned(error);
    throw ShellError(std::string(what) + ": " + (owned ? owned->message : "unknown"));
}

Ref<GdkPixbuf> decode_picture() {
    const auto png = tray_icon_png();
    GError* error = nullptr;
    const Ref<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &error));
    if (!loader) fail("托盘图片无法解码", error);
    if (!gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error) ||
        !gdk_pixbuf_loader_close(loader.get(), &error))
        fail("托盘图片无法解码", error);
    GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!picture) fail("托盘图片无法解码", nullptr);
    return Ref<GdkPixbuf>(GDK_PIXBUF(g_object_ref(picture)));
}

void on_item_activate(GtkMenuItem* item, gpointer icon) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    const auto& handler = static_cast<const TrayIcon*>(icon)->on_menu_item;
    if (id && handler) handler(id);
}

GtkWidget* make_menu(TrayIcon& icon) {
    GtkWidget* menu = gtk_menu_new();
    if (!menu) throw ShellError("托盘菜单无法创建");
    g_object_ref_sink(menu);  // the tray keeps it for the life of the process
    for (const auto& item : icon.menu) {
        GtkWidget* line = item.id.empty() ? gtk_separator_menu_item_new()
                                          : gtk_menu_item_new_with_label(item.label.c_str());
        if (!item.id.empty()) {
            g_object_set_data_full(G_OBJECT(line), kItemIdKey, g_strdup(item.id.c_str()), g_free);
            g_signal_connect(line, "activate", G_CALLBACK(on_item_activate), &icon);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), line);
    }
    gtk_widget_show_all(menu);
    return menu;
}

// Returning FALSE lets GTK go on to raise popup-menu for a right click.
gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer icon) {
    const auto& handler = static_cast<const TrayIcon*>(icon)->on_click;
    if (handler) handler(tray_click_of(*event));
    return FALSE;
}

void on_popup_menu(GtkStatusIcon* status_icon, guint button, guint time, gpointer menu) {
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, gtk_status_icon_position_menu, status_icon,
                   button, time);
}

}  // namespace

TrayClick tray_click_of(const GdkEventButton& event) {
    if (event.button != GDK_BUTTON_PRIMARY) return TrayClick::Other;
    if (event.type == GDK_2BUTTON_PRESS) return TrayClick::LeftDouble;
    if (event.type == GDK_BUTTON_PRESS) return TrayClick::Left;
    return TrayClick::Other;
}

bool Tray::build(TrayIcon icon) {
    if (status_icon_) throw ShellError("托盘图标已存在");
    icon_ = std::move(icon);
    const Ref<GdkPixbuf> picture = decode_picture();
    status_icon_ = gtk_status_icon_new_from_pixbuf(picture.get());
    if (!status_icon_) throw ShellError("托盘图标无法创建");
    gtk_status_icon_set_name(status_icon_, "com.vexmora.quillpad");
    gtk_status_icon_set_title(status_icon_, "Tacklo Quillpad");
    gtk_status_icon_set_tooltip_text(status_icon_, icon_.tooltip.c_str());
    menu_ = make_menu(icon_);
    g_signal_connect(status_icon_, "button-press-event", G_CALLBACK(on_button_press), &icon_);
    g_signal_connect(status_icon_, "popup-menu", G_CALLBACK(on_popup_menu), menu_);
    return notification_area_present();
}

void Tray::set_visible(bool visible) {
    if (status_icon_) gtk_status_icon_set_visible(status_icon_, visible);
}

bool notification_area_present() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    const Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
    return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), atom) != None;
}

}  // namespace quillpad::platform::gtk

#pragma GCC diagnostic pop
