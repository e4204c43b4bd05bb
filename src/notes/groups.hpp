#pragma once
// Named, optionally coloured labels that notes can belong to.
#include <cstdint>
#include <optional>
#include <string>

#include "notes/note_context.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::notes {

struct Group {
    std::string id;
    std::string name;
    std::optional<std::string> color;
    int64_t sort = 0;
};

void register_group_commands(commands::CommandTable& table, NoteContext& ctx);

}  // namespace quillpad::notes
