#include "sync/folder_files.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "commands/app_error.hpp"
#include "platform/posix/bounded_file.hpp"

namespace quillpad::sync {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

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
    // link fails on an existing name, so of two computers racing one wins.
    const bool placed = ::linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0;
    const int link_errno = errno;
    ::unlinkat(folder, temp.c_str(), 0);
    if (!placed && link_errno != EEXIST) {
        errno = link_errno;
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
