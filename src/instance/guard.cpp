#include "instance/guard.hpp"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <fmt/format.h>

#include "instance/posix_objects.hpp"
#include "instance/process.hpp"
#include "instance/request.hpp"
#include "logging/line_format.hpp"
#include "text/utf8.hpp"

namespace quillpad::instance {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kGateWait(8000);
constexpr milliseconds kSendWait(5000);
constexpr milliseconds kAckWait(5000);
constexpr milliseconds kExitWait(8000);
constexpr milliseconds kLockWait(8000);
// A primary that has just taken the lock is a moment away from listening.
constexpr milliseconds kListenGrace(1000);

// The guard runs before logging exists, so its lines reach no log file;
// standard error still shows them to whoever started the program.
template <class... Args>
void report(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args) {
    const auto line = fmt::format("{} {} quillpad_lib::single_instance: {}\n",
                                  logging::utc_timestamp(std::chrono::system_clock::now()),
                                  logging::level_name(level),
                                  fmt::format(format, std::forward<Args>(args)...));
    std::fputs(line.c_str(), stderr);
}
constexpr auto kWarn = spdlog::level::warn;
constexpr auto kInfo = spdlog::level::info;

// The socket of a primary that is setting up appears a moment after its lock.
bool socket_appears(const InstancePaths& paths) {
    const auto deadline = std::chrono::steady_clock::now() + kListenGrace;
    for (;;) {
        try {
            connect_to(paths.socket);
            return true;
        } catch (const CallFailed& e) {
            if (e.code().value() == EAGAIN) return true;  // listening, backlog full
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

// Locks `fd` within `wait`: 0 once held, else the error to report
// (EWOULDBLOCK when the time ran out).
int lock_error_within(int fd, std::chrono::milliseconds wait) {
    try {
        return lock_within(fd, wait) ? 0 : EWOULDBLOCK;
    } catch (const CallFailed& e) {
        return e.code().value();
    }
}

// Sends the request through the notify gate; true when the primary's main
// loop acknowledged it.
bool hand_over(const InstancePaths& paths, const SecondStartRequest& request) {
    base::FileDescriptor gate;  // released when closed
    try {
        gate = open_lock_file(paths.gate);
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: open(notify gate) failed ({})", e.code().value());
        return false;
    }
    if (const int result = lock_error_within(gate.get(), kGateWait)) {
        report(kWarn, "single-instance: notify gate timed out ({})", result);
        return false;
    }
    base::FileDescriptor connection;
    try {
        connection = connect_to(paths.socket);
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: ACK event missing (err {}); treating primary as unhealthy",
               e.code().value());
        return false;
    }
    const auto frame = encode_frame(kRequestTag, build_payload(request.working_dir, request.args));
    // The first answer is the send's return; a hung main loop gives none.
    if (!write_within(connection.get(), frame, kSendWait) ||
        !read_byte_within(connection.get(), kReceived, kSendWait))
        return false;
    if (!read_byte_within(connection.get(), kAcknowledged, kAckWait)) {
        report(kWarn, "single-instance: main-thread ACK timed out after 5000ms (zombie primary?)");
        return false;
    }
    return true;
}

std::optional<pid_t> socket_owner(const InstancePaths& paths) {
    try {
        const auto peer = peer_of(connect_to(paths.socket).get());
        if (peer && peer->pid > 0) return peer->pid;
    } catch (const CallFailed&) {
    }
    return std::nullopt;
}

// Ends the primary only when it runs this very executable: a process of
// another program that happens to listen there is left alone.
void end_hung_primary(const InstancePaths& paths) {
    report(kInfo, "single-instance: primary unresponsive (socket and/or main ACK); taking over");
    const auto pid = socket_owner(paths);
    if (!pid || *pid == ::getpid()) return;
    const auto own = own_executable();
    if (!own) return;
    const auto theirs = executable_of(*pid);
    if (!theirs) {
        report(kWarn, "single-instance: could not resolve image for pid {}", *pid);
        return;
    }
    if (!same_executable(*theirs, *own)) {
        report(kWarn, "single-instance: refusing to terminate pid {} ({} != {})", *pid, *theirs, *own);
        return;
    }
    base::FileDescriptor process;
    try {
        process = open_process(*pid);
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: pidfd_open({}) failed ({})", *pid, e.code().value());
        return;
    }
    report(kInfo, "single-instance: terminating hung/zombie primary pid {}", *pid);
    try {
        kill_process(process.get());
        wait_for_exit(process.get(), kExitWait);
        std::this_thread::sleep_for(milliseconds(50));
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: pidfd_send_signal({}) failed ({})", *pid, e.code().value());
    }
}

PrimaryClaim become_primary(base::FileDescriptor lock, const InstancePaths& paths) {
    PrimaryClaim claim{std::move(lock), {}};
    try {
        claim.listener = listen_on(paths.socket);
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: {}(socket) failed ({})", e.call, e.code().value());
    }
    return claim;
}

std::optional<PrimaryClaim> wait_for_lock(base::FileDescriptor lock, const InstancePaths& paths) {
    if (const int result = lock_error_within(lock.get(), kLockWait)) {
        report(kWarn, "single-instance: could not acquire mutex after takeover attempt ({}); exiting",
               result);
        return std::nullopt;
    }
    return become_primary(std::move(lock), paths);
}

}  // namespace

std::optional<PrimaryClaim> claim_instance(const SecondStartRequest& request) {
    InstancePaths paths;
    base::FileDescriptor lock;
    try {
        paths = instance_paths(runtime_folder(std::getenv("XDG_RUNTIME_DIR")));
        lock = open_lock_file(paths.lock);
        if (lock_within(lock.get(), milliseconds(0))) return become_primary(std::move(lock), paths);
    } catch (const CallFailed& e) {
        // Without its lock the program still works, only unguarded.
        report(kWarn, "single-instance: {} failed ({})", e.call, e.code().value());
        return PrimaryClaim{};
    }
    if (!socket_appears(paths)) {
        report(kWarn, "single-instance: mutex held but SI window missing; attempting takeover");
    } else if (hand_over(paths, request)) {
        return std::nullopt;
    } else {
        end_hung_primary(paths);
    }
    return wait_for_lock(std::move(lock), paths);
}

SecondStartRequest own_request() {
    SecondStartRequest request;
    std::error_code error;
    const std::string dir = std::filesystem::current_path(error).string();
    if (!error && text::is_valid_utf8(dir)) request.working_dir = dir;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        request.args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return request;
}

}  // namespace quillpad::instance
