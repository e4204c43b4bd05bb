#pragma once
// How encrypted notes are handed to pages and how their text is stored.
#include "notes/database.hpp"
#include "notes/note.hpp"

namespace quillpad::app {
struct AppContext;
}

namespace quillpad::vault {

// Produces the text of an encrypted note when the vault is unlocked, else
// marks it locked. Takes the vault lock, then (released) the db lock.
notes::Note for_page(app::AppContext& ctx, notes::Note note);

// With the db lock held: stores the note's text as ciphertext and empties
// `content`. Throws the Vault error "主密码未解锁" when the vault is locked.
void seal_content(app::AppContext& ctx, notes::Database& db, notes::Note& note);

}  // namespace quillpad::vault
