#pragma once
// A folder the program does not control (the sync folder, the template
// folder), held open while it is used. Everything inside it is reached by
// an entry name, never by a path, so a name cannot lead outside it; and the
// folder held is the one opened, even when its name is taken over meanwhile.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/os/bounded_file.hpp"

namespace quillpad::platform {

// What tells one version of a file from another without reading it: a file
// replaced by another of the same size and time still has another id
// (inode; file index on Windows).
struct EntryVersion {
    int64_t size = 0;
    int64_t mtime_ns = 0;  // modification time, since 1970
    uint64_t file_id = 0;
    bool operator==(const EntryVersion&) const = default;
};

struct FolderEntry {
    std::string name;                     // UTF-8 on Windows, the bytes as they are on POSIX
    std::optional<EntryVersion> regular;  // set for a regular file (never one behind a link)
};

enum class EntryResult {
    Done,
    NameTaken,    // something already has the name
    Unsupported,  // the file system cannot move without replacing
    Failed,       // `error` says why
};

struct EntryOutcome {
    EntryResult result = EntryResult::Failed;
    std::error_code error;
};

enum class Replace { Existing, Never };

// A plain name inside one folder: not empty, not "." or "..", no separator
// (nor, on Windows, a stream's colon).
bool is_entry_name(std::string_view name);

class Folder {
public:
    // Opens `dir`. With SymbolicLinks::Refuse a link standing in for the
    // folder (a reparse point on Windows) is refused. Check the result with
    // operator bool; open_error() says why it failed.
    static Folder open(const std::filesystem::path& dir, SymbolicLinks links);

    Folder(Folder&&) noexcept;
    Folder& operator=(Folder&&) noexcept;
    ~Folder();
    explicit operator bool() const;
    const std::error_code& open_error() const { return open_error_; }

    // Every entry but "." and "..", in listing order. A listing that fails
    // part way sets `error` and gives what was listed.
    std::vector<FolderEntry> list(std::error_code& error) const;
    // The version of `name` when it is a regular file (not a link to one).
    std::optional<EntryVersion> regular_file(const std::string& name) const;
    // read_bounded_file for `name`.
    BoundedRead read(const std::string& name, uint64_t max_bytes, SymbolicLinks links) const;
    // Makes `name`, which must not exist yet (nor as a link), holding
    // `bytes`; a write that fails takes the half file away again.
    EntryOutcome create(const std::string& name, std::string_view bytes) const;
    // Renames `from` to `to` in one step. With Replace::Existing whatever
    // holds `to` is replaced (a link itself, not what it points to); with
    // Replace::Never an existing `to` gives NameTaken and stays.
    EntryOutcome move(const std::string& from, const std::string& to, Replace replace) const;
    std::error_code remove(const std::string& name) const;

private:
    struct State;
    Folder(std::unique_ptr<State> state, std::error_code error);
    std::unique_ptr<State> state_;
    std::error_code open_error_;
};

// The version of the folder `dir` itself (its modification stamp changes
// when an entry is added, renamed or removed); nothing when it is missing,
// not a folder, or a link.
std::optional<EntryVersion> folder_version(const std::filesystem::path& dir);

// True when this process may make entries in the folder `dir`.
bool may_add_entries(const std::filesystem::path& dir);

}  // namespace quillpad::platform
