#pragma once
// Runs a body on the database under AppState's db lock, turning database
// failures into the commands' Db error.
#include "app/app_context.hpp"
#include "commands/app_error.hpp"
#include "notes/database.hpp"

namespace quillpad::notes {

template <class Body>
auto with_db(app::AppContext& ctx, Body&& body) {
    auto db = ctx.state->db.lock();
    try {
        return body(**db);
    } catch (const DbError& e) {
        throw commands::AppError::db(e.what());
    }
}

}  // namespace quillpad::notes
