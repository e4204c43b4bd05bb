#pragma once
// Sleeping pages: a window shows the last picture of its page while its web
// view is released, and gets a new view when it wakes.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

// The layer over the view that shows the picture; hidden while awake.
void add_picture_layer(ShellWindow& w);

// Asks the page whether it may sleep, takes its picture (kept at
// `picture_path` too, when given) and releases the view; reports Asleep or
// SleepRefused.
void put_to_sleep(ShellWindow& w, const std::string& picture_path);
// A window made from a stored picture starts asleep; false when the picture
// cannot be read or has another size than the window.
bool start_asleep(ShellWindow& w, const std::string& picture_path);
// Loads a new view under the picture; reports Woken once the page shows.
void wake_up(ShellWindow& w);
// The page of a waking window is ready: the picture gives way to it and the
// keys and clicks held meanwhile reach it. Nothing before its page has loaded.
void reveal_page(ShellWindow& w);
// The view's web process ended: a picture being taken now could show the
// blank page, so the window stays awake and its page is loaded again.
void abandon_sleep(ShellWindow& w);
// Remembers a key or button event for the page that is away.
void hold_input(ShellWindow& w, GdkEvent* event);

}  // namespace quillpad::platform::gtk
