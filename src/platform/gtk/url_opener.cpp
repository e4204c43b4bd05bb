#include "platform/gtk/url_opener.hpp"

#include <gio/gio.h>

namespace quillpad::platform::gtk {

bool is_web_address(const std::string& url) {
    char* scheme = g_uri_parse_scheme(url.c_str());
    const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                g_ascii_strcasecmp(scheme, "https") == 0);
    g_free(scheme);
    return web;
}

void open_web_address(const std::string& url) {
    if (!is_web_address(url)) return;
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        g_warning("cannot open %s: %s", url.c_str(), error->message);
        g_error_free(error);
    }
}

}  // namespace quillpad::platform::gtk
