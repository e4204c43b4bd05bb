#include "sync/record_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "commands/app_error.hpp"
#include "text/utf8.hpp"

namespace quillpad::sync {

namespace {

namespace fs = std::filesystem;

// An open file descriptor, closed when it ends.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

std::error_code last_error() { return {errno, std::generic_category()}; }

// The notes folder itself, never a symbolic link standing in for it.
Fd open_notes_folder(const fs::path& root) {
    return Fd(::open((root / "notes").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string random_hex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), int(raw.size()));
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void write_fully(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw commands::AppError::io(last_error());
        done += size_t(n);
    }
}

bool is_record_name(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "json" &&
           text::is_valid_utf8(name);
}

FileVersion version_of(const struct stat& st) {
    return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            uint64_t(st.st_ino)};
}

// The record names in listing order with the version of each regular file
// among them; nothing when the folder cannot be listed.
std::vector<std::pair<std::string, FileVersion>> list_record_files(int folder) {
    std::vector<std::pair<std::string, FileVersion>> out;
    const int listing_fd = ::dup(folder);
    if (listing_fd < 0) return out;
    DIR* dir = ::fdopendir(listing_fd);
    if (!dir) {
        ::close(listing_fd);
        return out;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!is_record_name(name)) continue;
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_size > kMaxRecordBytes) continue;
        out.emplace_back(name, version_of(st));
    }
    ::closedir(dir);
    return out;
}

// Reads one listed file; nothing when it is gone, became something other
// than a small regular file, or does not hold a record.
std::optional<SyncRecord> read_record_file(int folder, const std::string& name) {
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRecordBytes)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
        if (int64_t(bytes.size()) > kMaxRecordBytes) return std::nullopt;
    }
    return parse_record(bytes);
}

}  // namespace

void write_record(const fs::path& root, const SyncRecord& record) {
    const std::string& id = record.note.id;
    if (!is_safe_id(id)) throw commands::AppError::sync("便签编号不能用作文件名: " + id);
    const std::string bytes = serialize_record(record);
    std::error_code ec;
    fs::create_directories(root / "notes", ec);
    if (ec) throw commands::AppError::io(ec);
    Fd folder = open_notes_folder(root);
    if (!folder.ok()) throw commands::AppError::io(last_error());
    const std::string temp = "." + id + ".tmp-" + random_hex(12);
    {
        Fd file(::openat(folder.get(), temp.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file.ok()) throw commands::AppError::io(last_error());
        write_fully(file.get(), bytes);
    }
    const std::string target = id + ".json";
    // rename replaces a link of that name, never what it points to.
    if (::renameat(folder.get(), temp.c_str(), folder.get(), target.c_str()) != 0)
        throw commands::AppError::sync(std::string("写入同步记录失败: ") + std::strerror(errno));
}

std::vector<const SyncRecord*> RecordReader::read_all(const fs::path& root) {
    files_read_ = 0;
    if (root != root_) entries_.clear();
    root_ = root;
    std::vector<const SyncRecord*> out;
    Fd folder = open_notes_folder(root);
    if (!folder.ok()) {
        entries_.clear();
        return out;
    }
    std::unordered_map<std::string, Entry> seen;
    for (auto& [name, version] : list_record_files(folder.get())) {
        auto known = entries_.find(name);
        Entry entry;
        if (known != entries_.end() && known->second.version == version) {
            entry = std::move(known->second);
        } else {
            entry = {version, read_record_file(folder.get(), name)};
            ++files_read_;
        }
        // Node-based: the record stays where it is when the map grows.
        auto placed = seen.emplace(name, std::move(entry)).first;
        if (placed->second.record) out.push_back(&*placed->second.record);
    }
    entries_ = std::move(seen);
    return out;
}

const SyncRecord* RecordReader::last_read(const std::string& id) const {
    auto found = entries_.find(id + ".json");
    if (found == entries_.end() || !found->second.record) return nullptr;
    return &*found->second.record;
}

std::vector<SyncRecord> read_all_records(const fs::path& root) {
    RecordReader fresh;
    std::vector<SyncRecord> out;
    for (const SyncRecord* record : fresh.read_all(root)) out.push_back(*record);
    return out;
}

}  // namespace quillpad::sync
