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

#include "sync/sync_record.hpp"

namespace quillpad::sync {

// Larger files are skipped without being read.
inline constexpr int64_t kMaxRecordBytes = 64LL << 20;

// Writes <root>/notes/<id>.json. Throws commands::AppError: Io when the
// folder or the temporary file cannot be made, Sync when the rename fails.
// Refuses (Sync error) an id that is not a safe file name, and never
// follows a symbolic link in place of the notes folder.
void write_record(const std::filesystem::path& root, const SyncRecord& record);

// What identifies one version of a file without reading it.
struct FileVersion {
    int64_t size = 0;
    int64_t mtime_ns = 0;
    uint64_t inode = 0;
    bool operator==(const FileVersion&) const = default;
};

// Reads the record files, remembering for each file name the version read
// and what reading it decided. Not thread-safe: one per sync engine, used
// by one cycle at a time.
class RecordReader {
public:
    // All well-formed records in listing order; a folder that cannot be
    // listed gives none. Files unchanged since the last call are not read.
    // The records live until the next call.
    std::vector<const SyncRecord*> read_all(const std::filesystem::path& root);
    // The record of one note as of the last read_all, if any.
    const SyncRecord* last_read(const std::string& id) const;
    // How many files the last read_all opened and read.
    size_t files_read() const { return files_read_; }

private:
    struct Entry {
        FileVersion version;
        std::optional<SyncRecord> record;
    };
    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> entries_;
    size_t files_read_ = 0;
};

// Every rule applied to every file, with nothing remembered: what the
// reader must agree with.
std::vector<SyncRecord> read_all_records(const std::filesystem::path& root);

}  // namespace quillpad::sync
