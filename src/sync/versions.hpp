#pragma once
// What sync decides with, kept without any note's text: which of two
// versions of a note is newer, for the notes here, the purged ones and the
// records in the folder.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "notes/note.hpp"
#include "sync/sync_record.hpp"

namespace quillpad::notes {
class Database;
}

namespace quillpad::sync {

struct Version {
    int64_t at = 0;
    // Two versions with one stamp (two computers stepping past one version
    // at once) are ordered by what they hold, the same way on every computer.
    std::string order;
};

Version version_of(const notes::Note& note);
// A purged note: its last stamp, a deletion.
Version purged_version(int64_t at);

bool is_newer(const Version& a, const Version& b);

struct LocalVersion {
    Version version;
    int64_t pushed = 0;  // the "sync:pushed:" marker
};

// Every note here, deleted ones included, in one query.
std::unordered_map<std::string, LocalVersion> local_versions(notes::Database& db);

// The notes purged here and their last stamps, kept so that an older record
// of one never brings it back.
std::unordered_map<std::string, int64_t> purged_notes(notes::Database& db);
void remember_purged(notes::Database& db, const std::string& id, int64_t at);

// The version of a note last written here or taken from the folder, and
// the version it was based on: what the next record of the note names as
// its base.
inline const std::string kLineageKey = "sync:base:";

struct Lineage {
    BaseVersion version;
    std::optional<BaseVersion> base;
};

std::optional<Lineage> read_lineage(notes::Database& db, const std::string& id);
void store_lineage(notes::Database& db, const std::string& id, const Lineage& lineage);
// The base of a record of `note`: the version it was edited from, or, when
// it is that version itself written again, that version's own base.
std::optional<BaseVersion> base_for(const std::optional<Lineage>& lineage, const notes::Note& note);
// A record made from exactly this version: it holds everything it has.
bool based_on(const SyncRecord& r, const notes::Note& note);

// A marker as stored; anything but a decimal 64-bit integer counts as 0.
int64_t parse_marker(const std::optional<std::string>& text);

}  // namespace quillpad::sync
