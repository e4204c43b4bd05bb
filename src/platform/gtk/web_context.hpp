#pragma once
// The one web context of the program and the settings every view shares.
#include <webkit2/webkit2.h>

namespace quillpad::platform::gtk {

// Sets what the web process reads from its environment when it starts; call
// before any other thread runs, because changing the environment is not
// thread-safe.
void prepare_web_process_environment();
WebKitWebContext* create_web_context();
WebKitSettings* create_view_settings();

}  // namespace quillpad::platform::gtk
