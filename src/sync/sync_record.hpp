#pragma once
// One note as it travels through the sync folder: its stored columns, its
// ciphertext as base64 and the computer that wrote it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "notes/note.hpp"

namespace quillpad::sync {

// The version an edit started from, so that a computer holding exactly
// that version knows the edit already contains its text.
struct BaseVersion {
    int64_t updated_at = 0;
    std::string content_hash;
    bool operator==(const BaseVersion&) const = default;
};

struct SyncRecord {
    notes::Note note;  // `locked` is never carried
    std::optional<std::string> cipher;  // standard base64 of the blob
    std::string device_id;
    // Written as "baseAt" and "baseHash" after the 30 members; records of
    // earlier writers have none.
    std::optional<BaseVersion> base;

    bool operator==(const SyncRecord&) const = default;
};

// The 30 members in their fixed order, then the base when there is one,
// written without spaces.
std::string serialize_record(const SyncRecord& record);
// An object with the 30 members (and maybe a base) or an array of the 30
// values (or 32, with the base); nothing for
// any other text (trailing values, repeated keys, missing or mistyped members,
// an id that is not a safe file name).
std::optional<SyncRecord> parse_record(std::string_view text);

// Ids that may name a file: letters, digits, '-' and '_', 1 to 64 of them.
bool is_safe_id(std::string_view id);

std::string encode_base64(const std::vector<uint8_t>& bytes);
// Nothing unless the text is canonical standard base64 with padding.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text);

}  // namespace quillpad::sync
