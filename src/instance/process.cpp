#include "instance/process.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "instance/posix_objects.hpp"

namespace quillpad::instance {

std::optional<std::string> executable_of(pid_t pid) {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || path.empty()) return std::nullopt;
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

std::optional<std::string> own_executable() { return executable_of(::getpid()); }

bool same_executable(std::string_view theirs, std::string_view own) { return theirs == own; }

base::FileDescriptor open_process(pid_t pid) {
    // Through syscall(2): this glibc's <sys/pidfd.h> is not usable from C++.
    base::FileDescriptor fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!fd) throw CallFailed("pidfd_open");
    return fd;
}

void kill_process(int pidfd) {
    if (::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) != 0)
        throw CallFailed("pidfd_send_signal");
}

bool wait_for_exit(int pidfd, std::chrono::milliseconds timeout) {
    pollfd entry{pidfd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

}  // namespace quillpad::instance
