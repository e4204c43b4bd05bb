#pragma once
// The one web context of the program and the settings every view shares.
#include <webkit2/webkit2.h>

namespace quillpad::platform::gtk {

WebKitWebContext* create_web_context();
WebKitSettings* create_view_settings();

}  // namespace quillpad::platform::gtk
