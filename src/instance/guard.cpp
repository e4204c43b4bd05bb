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
#include "logging/direct_line.hpp"
#include "logging/line_format.hpp"
#include "text/utf8.hpp"

namespace quillpad::instance {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kGateWait(3000);
constexpr milliseconds kSendWait(5000);
constexpr milliseconds kAckWait(5000);
constexpr milliseconds kExitWait(8000);
constexpr milliseconds kLockWait(8000);
// A primary that has just taken the lock is a moment away from listening.
constexpr milliseconds kListenGrace(1000);
// How long a second start keeps trying to get through to a primary that
// answers but whose socket is crowded (a full backlog, or its connection
// made to give way to others).
constexpr milliseconds kCrowdedWait(6000);
constexpr milliseconds kRetryPause(20);

constexpr auto kWarn = spdlog::level::warn;
constexpr auto kInfo = spdlog::level::info;
constexpr const char* kTarget = "quillpad_lib::single_instance";

const char* const kCannotGuard = "无法确认只有一个 Quillpad 在使用数据文件夹 {}（{}），程序不会启动。";
const char* const kCrowded = "正在运行的 Quillpad 一直无法接收新的启动请求，请稍后再试。";

// The guard runs before logging exists: its lines go to standard error and,
// straight, to the data folder's log file.
class Reporter {
public:
    explicit Reporter(const fs::path& data_folder) {
        std::error_code ignored;
        fs::create_directory(data_folder / "logs", ignored);
        fs::permissions(data_folder / "logs", fs::perms::owner_all, ignored);
        warn_ = logging::DirectLine(data_folder / "logs", kTarget, kWarn);
        info_ = logging::DirectLine(data_folder / "logs", kTarget, kInfo);
    }

    template <class... Args>
    void operator()(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args) const {
        const auto message = fmt::format(format, std::forward<Args>(args)...);
        const auto line = fmt::format("{} {} {}: {}\n", logging::utc_timestamp(std::chrono::system_clock::now()),
                                      logging::level_name(level), kTarget, message);
        std::fputs(line.c_str(), stderr);
        (level == kWarn ? warn_ : info_).write(message);
    }

private:
    logging::DirectLine warn_;
    logging::DirectLine info_;
};

// Locks `fd` within `wait`: 0 once held, else the error to report
// (EWOULDBLOCK when the time ran out).
int lock_error_within(int fd, std::chrono::milliseconds wait) {
    try {
        return lock_within(fd, wait) ? 0 : EWOULDBLOCK;
    } catch (const CallFailed& e) {
        return e.code().value();
    }
}

enum class Handover {
    Acknowledged,  // the primary's main loop has the request
    Silent,        // connected, but no answer in time: the primary is hung
    Unreachable,   // nobody listens on the socket
    Crowded,       // the primary answers others but never got to this start
};

class SecondStart {
public:
    SecondStart(const InstancePaths& paths, const SecondStartRequest& request, const Reporter& report)
        : paths_(paths), request_(request), report_(report) {}

    // The socket of a primary that is setting up appears a moment after its lock.
    bool socket_appears() const {
        const auto deadline = Clock::now() + kListenGrace;
        for (;;) {
            try {
                connect_to(paths_.socket);
                return true;
            } catch (const CallFailed& e) {
                if (e.code().value() == EAGAIN) return true;  // listening, backlog full
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }

    // The notify gate lets concurrent starts talk one by one; a gate held
    // past its time (a start that was suspended holding it) is only a
    // nuisance, so the request goes without it.
    Handover hand_over() const {
        base::FileDescriptor gate;  // released when closed
        try {
            gate = open_lock_file(paths_.gate);
            if (const int result = lock_error_within(gate.get(), kGateWait))
                report_(kWarn, "single-instance: notify gate busy ({}); sending without it", result);
        } catch (const CallFailed& e) {
            report_(kWarn, "single-instance: open(notify gate) failed ({}); sending without it",
                    e.code().value());
        }
        const auto deadline = Clock::now() + kCrowdedWait;
        for (int attempt = 1;; ++attempt) {
            const Handover result = try_once();
            if (result != Handover::Crowded) return result;
            if (Clock::now() >= deadline) {
                report_(kWarn, "single-instance: the primary stayed crowded after {} attempts; giving up",
                        attempt);
                return result;
            }
            if (attempt == 1) report_(kInfo, "single-instance: the primary's socket is crowded; retrying");
            std::this_thread::sleep_for(kRetryPause);
        }
    }

    // Ends the primary only when it runs this very executable: a process of
    // another program that happens to listen there is left alone.
    void end_hung_primary() const {
        report_(kInfo, "single-instance: primary unresponsive (socket and/or main ACK); taking over");
        const auto pid = socket_owner();
        if (!pid || *pid == ::getpid()) return;
        const auto own = own_executable();
        if (!own) return;
        const auto theirs = executable_of(*pid);
        if (!theirs) {
            report_(kWarn, "single-instance: could not resolve image for pid {}", *pid);
            return;
        }
        if (!same_executable(*theirs, *own)) {
            report_(kWarn, "single-instance: refusing to terminate pid {} ({} != {})", *pid, *theirs, *own);
            return;
        }
        kill_hung(*pid);
    }

private:
    Handover try_once() const {
        base::FileDescriptor connection;
        try {
            connection = connect_to(paths_.socket);
        } catch (const CallFailed& e) {
            if (e.code().value() == EAGAIN) return Handover::Crowded;  // backlog full
            report_(kWarn, "single-instance: connect failed ({}); treating primary as unhealthy",
                    e.code().value());
            return Handover::Unreachable;
        }
        const auto frame = encode_frame(kRequestTag, build_payload(request_.working_dir, request_.args));
        // The first answer is the send's return; a hung main loop gives none.
        if (!write_within(connection.get(), frame, kSendWait)) return Handover::Crowded;
        switch (read_byte_within(connection.get(), kReceived, kSendWait)) {
        case ByteRead::Expected:
            break;
        case ByteRead::Closed:  // made to give way to other connections
            return Handover::Crowded;
        case ByteRead::Unexpected:
        case ByteRead::TimedOut:
            report_(kWarn, "single-instance: no answer from the primary within {}ms", kSendWait.count());
            return Handover::Silent;
        }
        if (read_byte_within(connection.get(), kAcknowledged, kAckWait) != ByteRead::Expected) {
            report_(kWarn, "single-instance: main-thread ACK timed out after {}ms (zombie primary?)",
                    kAckWait.count());
            return Handover::Silent;
        }
        return Handover::Acknowledged;
    }

    std::optional<pid_t> socket_owner() const {
        try {
            const auto peer = peer_of(connect_to(paths_.socket).get());
            if (peer && peer->pid > 0) return peer->pid;
        } catch (const CallFailed&) {
        }
        return std::nullopt;
    }

    void kill_hung(pid_t pid) const {
        base::FileDescriptor process;
        try {
            process = open_process(pid);
        } catch (const CallFailed& e) {
            report_(kWarn, "single-instance: pidfd_open({}) failed ({})", pid, e.code().value());
            return;
        }
        report_(kInfo, "single-instance: terminating hung/zombie primary pid {}", pid);
        try {
            kill_process(process.get());
            wait_for_exit(process.get(), kExitWait);
            std::this_thread::sleep_for(milliseconds(50));
        } catch (const CallFailed& e) {
            report_(kWarn, "single-instance: pidfd_send_signal({}) failed ({})", pid, e.code().value());
        }
    }

    const InstancePaths& paths_;
    const SecondStartRequest& request_;
    const Reporter& report_;
};

ClaimOutcome refused(const Reporter& report, const fs::path& data_folder, const CallFailed& e) {
    report(kWarn, "single-instance: {} failed ({}); the guard cannot be made, exiting", e.call,
           e.code().value());
    return {ClaimOutcome::Kind::Refused, {},
            fmt::format(fmt::runtime(kCannotGuard), data_folder.string(), e.code().message())};
}

ClaimOutcome become_primary(base::FileDescriptor lock, const InstancePaths& paths, const Reporter& report) {
    ClaimOutcome outcome{ClaimOutcome::Kind::Primary, {std::move(lock), {}}, {}};
    report(kInfo, "single-instance: holding {}, listening on {}", paths.lock.string(), paths.socket.string());
    try {
        outcome.claim.listener = listen_on(paths.socket);
    } catch (const CallFailed& e) {
        report(kWarn, "single-instance: {}(socket) failed ({}); second starts cannot reach this instance",
               e.call, e.code().value());
    }
    return outcome;
}

ClaimOutcome wait_for_lock(base::FileDescriptor lock, const InstancePaths& paths, const Reporter& report) {
    if (const int result = lock_error_within(lock.get(), kLockWait)) {
        report(kWarn, "single-instance: could not acquire mutex after takeover attempt ({}); exiting",
               result);
        return {ClaimOutcome::Kind::Ended, {}, {}};
    }
    return become_primary(std::move(lock), paths, report);
}

// The lock file opened and, when free, taken: the one step whose failure
// leaves no safe way on.
std::pair<base::FileDescriptor, bool> open_and_try_lock(const InstancePaths& paths) {
    auto lock = open_lock_file(paths.lock);
    const bool held = lock_within(lock.get(), milliseconds(0));
    return {std::move(lock), held};
}

}  // namespace

ClaimOutcome claim_instance(const SecondStartRequest& request, const fs::path& data_folder,
                            const fs::path& temp_folder) {
    const Reporter report(data_folder);
    InstancePaths paths;
    base::FileDescriptor lock;
    try {
        std::error_code error;
        const fs::path real = fs::canonical(data_folder, error);
        if (error) throw CallFailed("realpath", error.value());
        paths = instance_paths(real, socket_folder(temp_folder));
        auto [opened, held] = open_and_try_lock(paths);
        if (held) return become_primary(std::move(opened), paths, report);
        lock = std::move(opened);
    } catch (const CallFailed& e) {
        // Running without the lock could let two instances write one database.
        return refused(report, data_folder, e);
    }
    const SecondStart second(paths, request, report);
    if (!second.socket_appears()) {
        report(kWarn, "single-instance: mutex held but SI window missing; attempting takeover");
        return wait_for_lock(std::move(lock), paths, report);
    }
    switch (second.hand_over()) {
    case Handover::Acknowledged:
        return {ClaimOutcome::Kind::Ended, {}, {}};
    case Handover::Crowded:
        return {ClaimOutcome::Kind::Refused, {}, kCrowded};
    case Handover::Silent:
    case Handover::Unreachable:
        second.end_hung_primary();
        break;
    }
    return wait_for_lock(std::move(lock), paths, report);
}

ClaimOutcome claim_instance(const SecondStartRequest& request, const fs::path& data_folder) {
    return claim_instance(request, data_folder, kSystemTempFolder);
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
