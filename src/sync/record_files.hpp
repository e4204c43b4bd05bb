#pragma once
// The record files under <root>/notes: written through a temporary file and
// a rename, read with every skip rule, and remembered per file so that an
// unchanged file is not read again.
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "notes/note_store.hpp"
#include "platform/os/folder.hpp"
#include "sync/sync_record.hpp"

namespace quillpad::sync {

// A note's text travels whole or not at all: a record holding more is
// skipped (with a WARN), as is a file larger than such a record can be
// (the text escaped, or its ciphertext in base64).
inline constexpr size_t kMaxRecordTextBytes = notes::kMaxNoteTextBytes;
inline constexpr int64_t kMaxRecordBytes = 8LL << 20;

// Writes <root>/notes/<id>.json. Throws commands::AppError: Io when the
// folder or the temporary file cannot be made, Sync when the rename fails.
// Refuses (Sync error) an id that is not a safe file name, and never
// follows a symbolic link in place of the notes folder.
void write_record(const std::filesystem::path& root, const SyncRecord& record);

// What identifies one version of a file without reading it.
using FileVersion = platform::EntryVersion;

// The notes folder's own version: a rename into it (how every record is
// placed) changes its modification stamp. Nothing when it is not there.
std::optional<FileVersion> folder_version(const std::filesystem::path& root);

// Reads the record files, remembering for each file name the version read
// and what decisions need of the record: everything but its text and
// ciphertext, which stay in the file until a record is taken. Not
// thread-safe: one per sync engine, used by one cycle at a time.
class RecordReader {
public:
    // All well-formed records in listing order, without text or ciphertext
    // (summaries); a folder that cannot be listed gives none. Files
    // unchanged since the last call are not read. The records live until
    // the next call.
    std::vector<const SyncRecord*> read_all(const std::filesystem::path& root);
    // The summary of one note's record as of the last read_all, if any.
    const SyncRecord* last_read(const std::string& id) const;
    // The whole record behind a summary of the last read_all, as its file
    // holds it now; nothing when it is gone or no longer a record.
    std::optional<SyncRecord> read_whole(const SyncRecord* summary) const;
    // How many files the last read_all opened and read.
    size_t files_read() const { return files_read_; }

private:
    struct Entry {
        FileVersion version;
        std::optional<SyncRecord> record;  // a summary
    };
    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<const SyncRecord*, std::string> names_;  // of the summaries given out
    size_t files_read_ = 0;
};

// Every rule applied to every file, with nothing remembered: what the
// reader must agree with (whole records when `whole`, else summaries).
std::vector<SyncRecord> read_all_records(const std::filesystem::path& root, bool whole = true);

}  // namespace quillpad::sync
