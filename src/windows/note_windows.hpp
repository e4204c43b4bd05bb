#pragma once
// One window per note: its label, its creation attributes and the window
// requests the note commands make.
#include <optional>
#include <string>

#include "notes/note.hpp"
#include "platform/shell.hpp"

namespace quillpad::windows {

struct WindowContext;

inline constexpr double kMinWidth = 220;
inline constexpr double kMinHeight = 180;
inline const std::string kNoteLabelPrefix = "note-";

std::string note_label(const std::string& id);
// The note id of a note window's label; nothing for other windows.
std::optional<std::string> note_id_of(const std::string& label);

platform::WindowOptions note_window_options(const notes::Note& note);
// How see-through the note's window is: a docked strip is always opaque.
double window_opacity(const notes::Note& note);

// Creates the note's window hidden unless it exists; true when it created
// it. Throws the Window AppError "创建便签窗口失败: ..." when the shell refuses.
bool ensure_note_window(WindowContext& ctx, const notes::Note& note);
// At start: the window shows the note's stored picture, when it still shows
// the note, until someone or something wakes it.
bool ensure_note_window_from_picture(WindowContext& ctx, const notes::Note& note);

// Requests on an existing note window; every failure is dropped.
void set_on_top_if_open(WindowContext& ctx, const std::string& id, bool on_top);
void set_opacity_if_open(WindowContext& ctx, const notes::Note& note);
void destroy_if_open(WindowContext& ctx, const std::string& id);

}  // namespace quillpad::windows
