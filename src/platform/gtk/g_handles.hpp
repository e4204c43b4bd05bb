#pragma once
// Owners for the GLib, GObject and WebKit handles the back end holds.
#include <glib-object.h>
#include <webkit2/webkit2.h>

#include "base/handle.hpp"

namespace quillpad::platform::gtk {

using ErrorPtr = base::Handle<GError, g_error_free>;
using KeyFile = base::Handle<GKeyFile, g_key_file_unref>;
using Source = base::Handle<GSource, g_source_unref>;
using MessageReply = base::Handle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
// A string GLib allocated for us.
using GlibString = base::Handle<char, g_free>;
template <class T>
using Ref = base::Handle<T, g_object_unref>;

}  // namespace quillpad::platform::gtk
