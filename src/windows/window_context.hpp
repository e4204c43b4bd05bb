#pragma once
// What the window layer works on: the desktop, the notes behind the windows
// and the rectangles waiting to settle.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "notes/note_context.hpp"
#include "platform/shell.hpp"
#include "windows/note_sleep.hpp"
#include "windows/pending_rects.hpp"

namespace quillpad::windows {

struct WindowContext {
    WindowContext(platform::Shell& s, notes::NoteContext& n) : shell(s), notes(n) {}

    platform::Shell& shell;
    notes::NoteContext& notes;
    std::unique_ptr<PendingRects> pending_rects = std::make_unique<PendingRects>();
    std::unique_ptr<SleepTable> sleep = std::make_unique<SleepTable>();
    // Where sleeping notes leave their pictures (private); empty: nowhere.
    std::filesystem::path picture_folder;

    int64_t now() const { return notes.now(); }
    // Tells every page the note changed; a lost event only delays a re-read.
    void note_changed(const std::string& id);
};

}  // namespace quillpad::windows
