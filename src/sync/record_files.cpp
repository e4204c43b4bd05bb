#include "sync/record_files.hpp"

#include "commands/app_error.hpp"
#include "logging/logging.hpp"
#include "sync/folder_files.hpp"
#include "text/utf8.hpp"

namespace quillpad::sync {

namespace {

namespace fs = std::filesystem;

bool is_record_name(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "json" &&
           text::is_valid_utf8(name);
}

// The record names in listing order with the version of each regular file
// among them; nothing when the folder cannot be listed.
std::vector<std::pair<std::string, FileVersion>> list_record_files(const platform::Folder& folder) {
    std::vector<std::pair<std::string, FileVersion>> out;
    std::error_code error;  // a listing cut short gives what it listed
    for (auto& entry : folder.list(error))
        if (entry.regular && is_record_name(entry.name)) out.emplace_back(std::move(entry.name), *entry.regular);
    return out;
}

void warn_skipped(const std::string& name, const char* why) {
    logging::logger("sync")->warn("record file {} skipped: {}", name, why);
}

// Reads one listed file; nothing when it is gone, became something other
// than a small regular file, or does not hold a record. A record too large
// to take is said at WARN (once per version of the file, as the reader
// reads a version once).
std::optional<SyncRecord> read_record_file(const platform::Folder& folder, const std::string& name,
                                           const FileVersion& listed) {
    if (listed.size > kMaxRecordBytes) {
        warn_skipped(name, "larger than 8 MiB");
        return std::nullopt;
    }
    auto bytes = read_small_file(folder, name, kMaxRecordBytes);
    if (!bytes) return std::nullopt;
    auto record = parse_record(*bytes);
    if (record && record->note.content.size() > kMaxRecordTextBytes) {
        warn_skipped(name, "its text is longer than 1 MiB");
        return std::nullopt;
    }
    return record;
}

SyncRecord summary_of(SyncRecord record) {
    record.note.content.clear();
    record.note.content.shrink_to_fit();
    record.cipher.reset();
    return record;
}

std::optional<SyncRecord> summary_of(std::optional<SyncRecord> record) {
    if (!record) return std::nullopt;
    return summary_of(std::move(*record));
}

}  // namespace

void write_record(const fs::path& root, const SyncRecord& record) {
    const std::string& id = record.note.id;
    if (!is_safe_id(id)) throw commands::AppError::sync("便签编号不能用作文件名: " + id);
    std::error_code ec;
    fs::create_directories(root / "notes", ec);
    if (ec) throw commands::AppError::io(ec);
    const auto folder = open_folder(root / "notes");
    if (!folder) throw commands::AppError::io(folder.open_error());
    place_file(folder, id + ".json", serialize_record(record), true);
}

std::vector<const SyncRecord*> RecordReader::read_all(const fs::path& root) {
    files_read_ = 0;
    if (root != root_) entries_.clear();
    root_ = root;
    std::vector<const SyncRecord*> out;
    const auto folder = open_folder(root / "notes");
    if (!folder) {
        entries_.clear();
        names_.clear();
        return out;
    }
    std::unordered_map<std::string, Entry> seen;
    for (auto& [name, version] : list_record_files(folder)) {
        auto known = entries_.find(name);
        Entry entry;
        if (known != entries_.end() && known->second.version == version) {
            entry = std::move(known->second);
        } else {
            entry = {version, summary_of(read_record_file(folder, name, version))};
            ++files_read_;
        }
        // Node-based: the record stays where it is when the map grows.
        auto placed = seen.emplace(name, std::move(entry)).first;
        if (placed->second.record) out.push_back(&*placed->second.record);
    }
    entries_ = std::move(seen);
    names_.clear();
    for (const auto& [name, entry] : entries_)
        if (entry.record) names_.emplace(&*entry.record, name);
    return out;
}

const SyncRecord* RecordReader::last_read(const std::string& id) const {
    auto found = entries_.find(id + ".json");
    if (found == entries_.end() || !found->second.record) return nullptr;
    return &*found->second.record;
}

std::optional<SyncRecord> RecordReader::read_whole(const SyncRecord* summary) const {
    const auto named = names_.find(summary);
    if (named == names_.end()) return std::nullopt;
    const auto folder = open_folder(root_ / "notes");
    if (!folder) return std::nullopt;
    const std::string& name = named->second;
    const auto version = folder.regular_file(name);
    if (!version) return std::nullopt;
    return read_record_file(folder, name, *version);
}

std::optional<FileVersion> folder_version(const fs::path& root) { return platform::folder_version(root / "notes"); }

std::vector<SyncRecord> read_all_records(const fs::path& root, bool whole) {
    RecordReader fresh;
    std::vector<SyncRecord> out;
    for (const SyncRecord* record : fresh.read_all(root)) {
        if (!whole) {
            out.push_back(*record);
            continue;
        }
        if (auto full = fresh.read_whole(record)) out.push_back(std::move(*full));
    }
    return out;
}

}  // namespace quillpad::sync
