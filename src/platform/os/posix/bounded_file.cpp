#include "platform/os/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/handle.hpp"

namespace quillpad::platform {
namespace {

BoundedRead failed(int error) { return {BoundedReadResult::Failed, {}, 0, {error, std::generic_category()}}; }

// The size and kind of what the name leads to decide before any byte is read.
std::optional<BoundedRead> refusal(const struct stat& st, uint64_t max_bytes) {
    if (!S_ISREG(st.st_mode)) return BoundedRead{BoundedReadResult::NotRegular, {}, 0, {}};
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > max_bytes) return BoundedRead{BoundedReadResult::TooLarge, {}, size, {}};
    return std::nullopt;
}

// Reads to the end, but never more than one byte past the cap: a file that
// grew after it was looked at is caught without reading all of it.
BoundedRead read_to_end(int fd, uint64_t expected, uint64_t max_bytes) {
    std::string bytes;
    bytes.reserve(expected);
    char chunk[64 * 1024];
    while (bytes.size() <= max_bytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) {
            const uint64_t size = bytes.size();
            return {BoundedReadResult::Read, std::move(bytes), size, {}};
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return {BoundedReadResult::TooLarge, {}, bytes.size(), {}};
}

}  // namespace

BoundedRead read_bounded_file(int dir_fd, const std::string& name, uint64_t max_bytes,
                              SymbolicLinks links) {
    const bool refuse_links = links == SymbolicLinks::Refuse;
    // Looked at before opening, because opening a device can have effects
    // of its own (a tape rewinds, a watchdog starts).
    struct stat st {};
    if (::fstatat(dir_fd, name.c_str(), &st, refuse_links ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return failed(errno);
    if (auto refused = refusal(st, max_bytes)) return *refused;
    // O_NONBLOCK: should the name have become a FIFO since, the open does
    // not wait for a writer.
    const base::FileDescriptor fd(
        ::openat(dir_fd, name.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (refuse_links ? O_NOFOLLOW : 0)));
    // A link swapped in since the look gives ELOOP.
    if (!fd) return errno == ELOOP && refuse_links ? BoundedRead{BoundedReadResult::NotRegular, {}, 0, {}}
                                                   : failed(errno);
    if (::fstat(fd.get(), &st) != 0) return failed(errno);
    if (auto refused = refusal(st, max_bytes)) return *refused;
    return read_to_end(fd.get(), static_cast<uint64_t>(st.st_size), max_bytes);
}

BoundedRead read_bounded_file(const std::filesystem::path& file, uint64_t max_bytes, SymbolicLinks links) {
    const auto parent = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const base::FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return failed(errno);
    return read_bounded_file(dir.get(), file.filename().string(), max_bytes, links);
}

}  // namespace quillpad::platform
