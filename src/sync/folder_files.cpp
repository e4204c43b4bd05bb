#include "sync/folder_files.hpp"

#include <vector>

#include "commands/app_error.hpp"
#include "crypto/crypto.hpp"
#include "logging/logging.hpp"

namespace quillpad::sync {

namespace {

using platform::EntryOutcome;
using platform::EntryResult;

std::string random_hex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    crypto::random_bytes(raw);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string write_temporary(const platform::Folder& folder, const std::string& name, const std::string& bytes) {
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::string temp = "." + stem + ".tmp-" + random_hex(12);
    const EntryOutcome written = folder.create(temp, bytes);
    if (written.result != EntryResult::Done) throw commands::AppError::io(written.error);
    return temp;
}

[[noreturn]] void throw_not_placed(const std::error_code& error) {
    throw commands::AppError::sync("写入同步记录失败: " + error.message());
}

// Where a new name cannot be moved into place without replacing: the file
// is created only if missing and written in place. A reader that comes
// between sees it short and ignores it.
bool create_exclusive(const platform::Folder& folder, const std::string& name, const std::string& bytes) {
    const EntryOutcome created = folder.create(name, bytes);
    if (created.result == EntryResult::NameTaken) return false;
    if (created.result != EntryResult::Done) throw_not_placed(created.error);
    return true;
}

}  // namespace

platform::Folder open_folder(const std::filesystem::path& dir) {
    return platform::Folder::open(dir, platform::SymbolicLinks::Refuse);
}

bool place_file(const platform::Folder& folder, const std::string& name, const std::string& bytes, bool replace) {
    const std::string temp = write_temporary(folder, name, bytes);
    // Of two computers racing for a new name, one wins.
    const EntryOutcome moved =
        folder.move(temp, name, replace ? platform::Replace::Existing : platform::Replace::Never);
    if (moved.result == EntryResult::Done) return true;
    // Retried next cycle with a fresh name: this one would be left for good.
    (void)folder.remove(temp);
    switch (moved.result) {
        case EntryResult::NameTaken: return false;
        case EntryResult::Unsupported:
            logging::logger("sync")->warn("同步目录所在的文件系统不能原子地放入 {}（{}），改为独占创建",
                                          name, moved.error.message());
            return create_exclusive(folder, name, bytes);
        default: throw_not_placed(moved.error);
    }
}

std::optional<std::string> read_small_file(const platform::Folder& folder, const std::string& name,
                                           int64_t max_bytes) {
    auto read = folder.read(name, uint64_t(max_bytes), platform::SymbolicLinks::Refuse);
    if (read.result != platform::BoundedReadResult::Read) return std::nullopt;
    return std::move(read.bytes);
}

}  // namespace quillpad::sync
