#pragma once
// The pictures sleeping notes leave behind, kept in the data folder's cache so
// that the next start can show a note from its picture without a page. Each
// picture has a key: a fingerprint of what it shows, so a picture of an older
// state is never shown. Encrypted notes never keep one.
#include <filesystem>
#include <string>

#include "notes/note.hpp"

namespace quillpad::windows {

struct WindowContext;

// Where a note's picture goes; empty when pictures are off or the id cannot
// name a file.
std::filesystem::path picture_path(WindowContext& ctx, const std::string& id);
// What the note's picture shows, as a fingerprint: everything the page draws
// (text, colour, opacity, size, font size, marks, its group's name), not where
// it stands or when it last changed.
std::string picture_fingerprint(WindowContext& ctx, const notes::Note& note);
// The shell has stored the note's picture: its key is written for the note
// as stored now. Failures are dropped: the note then starts awake.
void keep_picture_key(WindowContext& ctx, const std::string& id);
// The picture to start the note from: one whose key matches the note as
// stored; empty otherwise.
std::string picture_to_start_from(WindowContext& ctx, const notes::Note& note);
// The note changed or is gone: its picture no longer shows it.
void drop_picture(WindowContext& ctx, const std::string& id);
// Something every note shows changed: no picture shows it.
void drop_all_pictures(WindowContext& ctx);

}  // namespace quillpad::windows
