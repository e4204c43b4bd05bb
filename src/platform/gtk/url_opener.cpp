#include "platform/gtk/url_opener.hpp"

#include <gio/gio.h>

#include "platform/gtk/g_handles.hpp"

namespace quillpad::platform::gtk {

bool is_web_address(const std::string& url) {
    const GlibString scheme(g_uri_parse_scheme(url.c_str()));
    return scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 ||
                      g_ascii_strcasecmp(scheme.get(), "https") == 0);
}

void open_web_address(const std::string& url) {
    if (!is_web_address(url)) return;
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        const ErrorPtr owned(error);
        g_warning("cannot open %s: %s", url.c_str(), owned->message);
    }
}

}  // namespace quillpad::platform::gtk
