#pragma once
// A window's web view: asked of the shared browser environment, set up once
// it arrives (settings, transparency, the page set, the bridge, navigation
// kept on the page set) and pointed at the window's page.
#include "platform/win32/shell_window.hpp"

namespace quillpad::platform::win32 {

void start_web_view(ShellWindow& w);
// Lets go of the window's web view (its browser has ended).
void forget_web_view(ShellWindow& w);

}  // namespace quillpad::platform::win32
