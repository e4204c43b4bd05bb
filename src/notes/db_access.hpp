#pragma once
// Runs a body on the database under its lock, turning database
// failures into the commands' Db error.
#include "commands/app_error.hpp"
#include "notes/database.hpp"
#include "notes/note_context.hpp"

namespace quillpad::notes {

template <class Body>
auto with_db(NoteContext& ctx, Body&& body) {
    auto db = ctx.db.lock();
    try {
        return body(**db);
    } catch (const DbError& e) {
        throw commands::AppError::db(e.what());
    }
}

}  // namespace quillpad::notes
