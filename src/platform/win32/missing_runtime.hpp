#pragma once
// What the program says when it cannot start because the WebView2 runtime
// (or its loader) is missing: a log line and a message box that tells how to
// get the runtime. Called before the database is opened, so a start that
// cannot show any note writes nothing there.
#include <filesystem>
#include <string>

namespace quillpad::platform::win32 {

// The message box's text.
std::wstring missing_runtime_text();

// Starts logging in `data_folder` (the start has not, this early), writes
// `detail` (why no runtime was found) to the log at ERROR, shows the message
// box until the user closes it and answers the exit code to end with (1).
// A log that cannot be opened leaves only the box.
int report_missing_runtime(const std::filesystem::path& data_folder, const std::string& detail);

}  // namespace quillpad::platform::win32
