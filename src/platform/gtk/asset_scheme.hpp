#pragma once
// The "app" URI scheme: serves the embedded page set to the web views.
#include <webkit2/webkit2.h>

#include <string>

namespace quillpad::platform::gtk {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://quillpad";

// Address of a page given relative to the page set ("index.html#note/<id>").
std::string page_address(const std::string& relative_url);

bool is_app_address(const char* uri);

void register_app_scheme(WebKitWebContext* context);

}  // namespace quillpad::platform::gtk
