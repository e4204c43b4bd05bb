#include "instance/posix_objects.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "platform/os/data_folder.hpp"

namespace quillpad::instance {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void throw_errno(const char* call) { throw CallFailed(call); }

// A folder under /tmp may have been made by someone else to catch our files.
void require_own_private_folder(const fs::path& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) throw_errno("lstat");
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw CallFailed("lstat", EPERM);
    if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) throw_errno("chmod");
}

sockaddr_un socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path))
        throw CallFailed("bind", ENAMETOOLONG);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// FNV-1a: stable across builds and versions, so every copy of the program
// finds the same socket; the folder is private, so no one chooses collisions.
std::uint64_t path_hash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool wait_for(int fd, short events, Clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, remaining_ms(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace

CallFailed::CallFailed(const char* call_name) : CallFailed(call_name, errno) {}
CallFailed::CallFailed(const char* call_name, int error)
    : std::system_error(error, std::generic_category(), call_name), call(call_name) {}

fs::path socket_folder(const fs::path& temp_folder) {
    const fs::path dir =
        temp_folder / (std::string(platform::kAppIdentifier) + "-" + std::to_string(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw_errno("mkdir");
    require_own_private_folder(dir);
    return dir;
}

InstancePaths instance_paths(const fs::path& data_folder, const fs::path& socket_folder) {
    return {data_folder / "instance.lock", data_folder / "instance-gate.lock",
            socket_folder / (fmt::format("{:016x}", path_hash(data_folder.string())) + ".sock")};
}

base::FileDescriptor open_lock_file(const fs::path& path) {
    base::FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw_errno("open");
    return fd;
}

bool lock_within(int fd, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) throw_errno("flock");
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

base::FileDescriptor listen_on(const fs::path& path) {
    const sockaddr_un address = socket_address(path);
    base::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) throw_errno("socket");
    // Only the lock holder gets here, so a file at the path is a dead primary's.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw_errno("unlink");
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        throw_errno("bind");
    if (::chmod(path.c_str(), 0600) != 0) throw_errno("chmod");
    if (::listen(fd.get(), 64) != 0) throw_errno("listen");
    return fd;
}

base::FileDescriptor connect_to(const fs::path& path) {
    const sockaddr_un address = socket_address(path);
    base::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) throw_errno("socket");
    // A Unix socket connects at once or not at all: a full backlog is EAGAIN.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        throw_errno("connect");
    return fd;
}

std::optional<ucred> peer_of(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer;
}

bool peer_allowed(const ucred& peer, uid_t own_uid) { return peer.uid == own_uid; }

bool write_within(int fd, std::string_view bytes, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait_for(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

ByteRead read_byte_within(int fd, char expected, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got == 1) return byte == expected ? ByteRead::Expected : ByteRead::Unexpected;
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return ByteRead::Closed;
        if (!wait_for(fd, POLLIN, deadline)) return ByteRead::TimedOut;
    }
}

}  // namespace quillpad::instance
