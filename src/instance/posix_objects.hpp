#pragma once
// The POSIX objects the single-instance guard is built from: two lock files
// (the instance lock and the notify gate, each an exclusive flock that the
// kernel drops when its holder dies) and a Unix socket the primary listens
// on. The guard belongs to the data folder: both locks live inside it, and
// the socket, in a folder of this user's under the system temporary folder
// (a socket path must stay short), is named after the folder's real path.
#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/handle.hpp"

namespace quillpad::instance {

// A failed system call: errno and the call's name, for the guard's lines.
class CallFailed : public std::system_error {
public:
    explicit CallFailed(const char* call_name);  // takes errno
    CallFailed(const char* call_name, int error);
    const char* call;
};

struct InstancePaths {
    std::filesystem::path lock;    // <data folder>/instance.lock
    std::filesystem::path gate;    // <data folder>/instance-gate.lock
    std::filesystem::path socket;  // <socket folder>/<hash of the data folder>.sock
};

// Where the sockets go unless a test says otherwise: not $TMPDIR, which
// differs between a desktop session, cron and ssh.
inline constexpr const char* kSystemTempFolder = "/tmp";

// <temp folder>/<id>-<uid>, created 0700 and accepted only when it is a real
// folder of this user (made private again if its mode was loosened).
// Throws CallFailed.
std::filesystem::path socket_folder(const std::filesystem::path& temp_folder);
// `data_folder` must be the folder's real path (no symlinks), so every
// spelling of it meets at the same socket.
InstancePaths instance_paths(const std::filesystem::path& data_folder,
                             const std::filesystem::path& socket_folder);

// Opens (creating 0600) a lock file. Throws CallFailed.
base::FileDescriptor open_lock_file(const std::filesystem::path& path);
// True when the exclusive lock was taken within `timeout` (zero: one try).
// Throws CallFailed on any failure other than the lock being held.
bool lock_within(int fd, std::chrono::milliseconds timeout);

// Listens on `path`, replacing whatever file a dead primary left there; the
// socket file is 0600. Throws CallFailed naming the failed call.
base::FileDescriptor listen_on(const std::filesystem::path& path);
// A non-blocking connection to `path`. Throws CallFailed.
base::FileDescriptor connect_to(const std::filesystem::path& path);

// The process at the other end of a Unix socket connection.
std::optional<ucred> peer_of(int fd);
// Only this user's own processes may talk to the instance.
bool peer_allowed(const ucred& peer, uid_t own_uid);

// Writes all of `bytes`, waiting at most `timeout` in all. False on failure
// or time-out.
bool write_within(int fd, std::string_view bytes, std::chrono::milliseconds timeout);
// Reads one byte within `timeout`. Closed: the other end closed the
// connection (or it failed) before any byte came.
enum class ByteRead { Expected, Unexpected, Closed, TimedOut };
ByteRead read_byte_within(int fd, char expected, std::chrono::milliseconds timeout);

}  // namespace quillpad::instance
