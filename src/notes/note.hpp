#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quillpad::notes {

class Statement;

// One note: the 28 stored columns plus the never-stored `locked` flag.
struct Note {
    std::string id;
    std::string content;
    std::string color = "amber";
    uint32_t font_size = 14;
    double opacity = 0.98;
    bool pinned = false;
    std::optional<double> x, y, width, height;
    std::optional<double> ox, oy, ow, oh;
    bool collapsed = false;
    std::optional<std::string> edge;
    bool todo = false;
    std::optional<int64_t> remind_at;
    bool remind_fired = false;
    std::optional<std::string> group_id;
    bool encrypted = false;
    bool readonly = false;
    std::optional<std::string> source;
    bool deleted = false;
    std::string device;
    std::string content_hash;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool locked = false;

    bool operator==(const Note&) const = default;
};

// The note's JSON form for pages: 29 camelCase members in a fixed order.
nlohmann::ordered_json to_json(const Note& note);

// Reads the current row of a statement selecting the column list.
// Throws DbError when a value has a storage class its field cannot take.
Note read_note_row(const Statement& row);

// Binds ?1..?28 in column-list order (insert).
void bind_note_for_insert(Statement& stmt, const Note& note);
// Binds ?1 = id and ?2..?27 from content to updated_at without created_at (save).
void bind_note_for_update(Statement& stmt, const Note& note);

}  // namespace quillpad::notes
