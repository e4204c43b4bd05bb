#pragma once
// What the note operations need, handed in by the layer that builds them:
// the database, the clock, the settings new notes start from, how encrypted
// text is sealed and shown, and who hears of each change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/locked.hpp"
#include "notes/database.hpp"
#include "notes/note.hpp"

namespace quillpad::notes {

// The one connection, reached only under its lock. Lock order where more
// than one is held: db, then config, then the vault key.
using NoteDb = base::Locked<std::unique_ptr<Database>>;

// What a note starts from, read when it is created.
struct NewNoteDefaults {
    std::string color = "amber";
    uint32_t font_size = 14;
    double opacity = 0.98;
    bool on_top = false;
};

// Told after a change is stored; none is called with the db lock held.
class NoteEvents {
public:
    virtual ~NoteEvents() = default;
    // May throw commands::AppError to fail the creating command (its window
    // could not be made); the note stays stored.
    virtual void created(const Note& note) = 0;
    virtual void content_saved(const std::string& id) = 0;
    virtual void meta_patched(const Note& note) = 0;
    virtual void deleted(const std::string& id) = 0;
    // A deleted note came back live. May throw commands::AppError like created().
    virtual void restored(const Note& note) = 0;
    // A group was added, renamed or deleted.
    virtual void groups_changed(const std::string& group_id) = 0;
};

// Encrypted notes: their text is kept apart from the row.
class ContentCipher {
public:
    virtual ~ContentCipher() = default;
    // The note as pages may see it.
    virtual Note for_page(Note note) = 0;
    // With the db lock held: stores the text sealed and empties `content`;
    // throws commands::AppError when it cannot.
    virtual void seal_content(Database& db, Note& note) = 0;
    // With the db lock held: the fingerprint of an encrypted note's stored
    // text as it is now (its `todo` counts); throws commands::AppError when
    // the text cannot be had.
    virtual std::string fingerprint(Database& db, const Note& note) = 0;
    // With the db lock held: whether `blob` opens here as the text of note
    // `id`; nothing while that cannot be told (the vault is locked).
    virtual std::optional<bool> opens(Database& db, const std::string& id,
                                      const std::vector<uint8_t>& blob) = 0;
    // With the db lock held: the text `blob` holds as note `id`'s; nothing
    // when the vault is locked or it does not open.
    virtual std::optional<std::string> text_in(Database& db, const std::string& id,
                                               const std::vector<uint8_t>& blob) = 0;
};

struct NoteContext {
    NoteDb& db;
    NoteEvents& events;
    ContentCipher& cipher;
    std::function<NewNoteDefaults()> defaults;
    // The name this computer stamps its changes with.
    std::function<std::string()> device_name;
    std::function<int64_t()> now;
};

}  // namespace quillpad::notes
