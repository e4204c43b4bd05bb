#include "sync/folder_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "commands/app_error.hpp"
#include "crypto/crypto.hpp"
#include "logging/logging.hpp"
#include "platform/os/bounded_file.hpp"

namespace quillpad::sync {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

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

void write_fully(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw commands::AppError::io(last_error());
        done += size_t(n);
    }
}

std::string write_temporary(int folder, const std::string& name, const std::string& bytes) {
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::string temp = "." + stem + ".tmp-" + random_hex(12);
    base::FileDescriptor file(::openat(folder, temp.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) throw commands::AppError::io(last_error());
    try {
        write_fully(file.get(), bytes);
    } catch (...) {
        ::unlinkat(folder, temp.c_str(), 0);  // a full disk must not fill up with halves
        throw;
    }
    return temp;
}

[[noreturn]] void throw_not_placed() {
    throw commands::AppError::sync(std::string("写入同步记录失败: ") + std::strerror(errno));
}

// Where a new name cannot be moved into place without replacing: the file
// is created only if missing and written in place. A reader that comes
// between sees it short and ignores it.
bool create_exclusive(int folder, const std::string& name, const std::string& bytes) {
    base::FileDescriptor file(::openat(folder, name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file && errno == EEXIST) return false;
    if (!file) throw_not_placed();
    try {
        write_fully(file.get(), bytes);
    } catch (...) {
        ::unlinkat(folder, name.c_str(), 0);  // a short file would be refused by every reader
        throw;
    }
    return true;
}

}  // namespace

base::FileDescriptor open_folder(const std::filesystem::path& dir) {
    return base::FileDescriptor(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool place_file(int folder, const std::string& name, const std::string& bytes, bool replace) {
    const std::string temp = write_temporary(folder, name, bytes);
    if (replace) {
        if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
            const int rename_errno = errno;
            // Retried next cycle with a fresh name: this one would be left for good.
            ::unlinkat(folder, temp.c_str(), 0);
            errno = rename_errno;
            throw_not_placed();
        }
        return true;
    }
    // Fails on an existing name, so of two computers racing one wins.
    bool placed = ::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0;
    int place_errno = errno;
    if (!placed && (place_errno == EINVAL || place_errno == ENOSYS)) {
        ::unlinkat(folder, temp.c_str(), 0);
        logging::logger("sync")->warn("同步目录所在的文件系统不能原子地放入 {}（{}），改为独占创建",
                                      name, std::strerror(place_errno));
        return create_exclusive(folder, name, bytes);
    }
    if (!placed) ::unlinkat(folder, temp.c_str(), 0);
    if (!placed && place_errno != EEXIST) {
        errno = place_errno;
        throw_not_placed();
    }
    return placed;
}

std::optional<std::string> read_small_file(int folder, const std::string& name, int64_t max_bytes) {
    auto read = platform::read_bounded_file(folder, name, uint64_t(max_bytes),
                                            platform::SymbolicLinks::Refuse);
    if (read.result != platform::BoundedReadResult::Read) return std::nullopt;
    return std::move(read.bytes);
}

}  // namespace quillpad::sync
