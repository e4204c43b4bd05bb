#pragma once
// Reads a whole file out of a folder the program does not control. What
// sits there under a file's name may be a directory, a FIFO that would
// block a plain open, a device whose open has side effects, or a file far
// too large to hold in memory; each is refused without reading it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillpad::platform {

enum class BoundedReadResult {
    Read,        // `bytes` holds the whole file
    NotRegular,  // a directory, device, FIFO or socket (also behind a link)
    TooLarge,    // more than the cap; nothing was read
    Failed,      // a call failed; `error` says why
};

struct BoundedRead {
    BoundedReadResult result = BoundedReadResult::Failed;
    std::string bytes;
    uint64_t size = 0;  // what the file held when looked at (NotRegular: 0)
    std::error_code error;
};

enum class SymbolicLinks {
    Follow,  // a link to a regular file reads like the file itself
    Refuse,  // a link is NotRegular, whatever it points at
};

// Reads `file`. Whatever the name leads to is checked before it is opened,
// so a link to a device or FIFO is refused like the thing itself. On Windows
// a reparse point (symbolic link, junction) counts as a link, and a name such
// as NUL or COM1 is a plain file name, never a device.
BoundedRead read_bounded_file(const std::filesystem::path& file, uint64_t max_bytes,
                              SymbolicLinks links = SymbolicLinks::Follow);

#ifndef _WIN32
// The same for `name` inside the open folder `dir_fd`.
BoundedRead read_bounded_file(int dir_fd, const std::string& name, uint64_t max_bytes,
                              SymbolicLinks links = SymbolicLinks::Follow);
#endif

}  // namespace quillpad::platform
