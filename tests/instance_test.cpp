// The single-instance guard: the request reader, the primary's socket under
// hostile input, and a second start handed over to a serving primary.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "instance/guard.hpp"
#include "instance/posix_objects.hpp"
#include "instance/request.hpp"
#include "instance/request_server.hpp"

using namespace quillpad::instance;
namespace fs = std::filesystem;
using Status = ParseResult::Status;
using std::chrono::milliseconds;

namespace {

// The upper limit for each wait in these tests. A wait ends as soon as its condition is met, so a
// long limit costs time only when something is wrong.
constexpr milliseconds kPatience(5000);

// The acknowledgement is written just before the handler runs, so a test
// that has it waits a moment for the handler.
bool eventually(const std::function<bool()>& condition) {
    // The condition is tested before the clock, so one that already holds returns at once. The
    // steady clock keeps the limit correct if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Wraps a payload under the tag the primary accepts. Cases that need another tag call encode_frame
// themselves.
std::string frame_of(std::string_view payload) { return encode_frame(kRequestTag, payload); }

// A stand-in for the GTK main loop: one thread that polls watched
// descriptors and runs posted tasks between polls.
class PollLoop {
public:
    PollLoop() : thread_([this] { loop(); }) {}
    // The thread looks at the flag once a round and waits at most 10 ms in poll, so the join
    // follows soon unless a task or callback blocks.
    ~PollLoop() {
        stop_ = true;
        thread_.join();
    }

    // Both hooks only queue their work under the mutex, so they may be called from any thread; the
    // loop thread picks it up in its next round. They capture this, so the PollLoop must outlive
    // them.
    MainLoop hooks() {
        return {[this](int fd, std::function<bool()> on_readable) {
                    std::lock_guard lock(mutex_);
                    added_.emplace_back(fd, std::move(on_readable));
                },
                [this](std::function<void()> task) {
                    std::lock_guard lock(mutex_);
                    tasks_.push_back(std::move(task));
                }};
    }

private:
    void loop() {
        // Only the loop thread touches this list, so it needs no lock; new watches reach it
        // through added_.
        std::vector<std::pair<int, std::function<bool()>>> watches;
        while (!stop_) {
            std::vector<std::function<void()>> tasks;
            {
                // The lock covers just the hand-over. Tasks and callbacks run without it and may
                // therefore call the hooks again; with the mutex held, that would deadlock.
                std::lock_guard lock(mutex_);
                for (auto& added : added_) watches.push_back(std::move(added));
                added_.clear();
                tasks.swap(tasks_);
            }
            for (auto& task : tasks) task();
            std::vector<pollfd> fds;
            for (const auto& watch : watches) fds.push_back({watch.first, POLLIN, 0});
            // The 10 ms limit also bounds how long a newly added watch or task waits, because
            // nothing wakes the poll for it. A timeout or an error simply starts the next round.
            if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
            // Goes from the back because erasing a watch shifts those behind it. Dropping index 2
            // of 4 moves index 3, which is already handled, and leaves 0 and 1 matched with their
            // fds entries.
            for (std::size_t i = fds.size(); i-- > 0;) {
                // Any event counts, not just POLLIN: poll also reports hang-ups and errors, and
                // the callback has to see those to finish with its descriptor.
                if (fds[i].revents == 0) continue;
                // A callback that returns false asks to be watched no longer.
                if (!watches[i].second()) watches.erase(watches.begin() + static_cast<long>(i));
            }
        }
    }

    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::pair<int, std::function<bool()>>> added_;
    std::vector<std::function<void()>> tasks_;
    // Declared last because members are built in order: the thread starts running loop() at once
    // and needs the flag, the mutex and both queues ready.
    std::thread thread_;
};

class TempFolder {
public:
    TempFolder() {
        // An array rather than a pointer to a literal, since mkdtemp writes the chosen name over
        // the X characters.
        char pattern[] = "/tmp/quillpad-instance-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// A data folder and the temporary folder its socket goes to.
struct Folders {
    TempFolder data;
    TempFolder temp;
    InstancePaths paths() const { return instance_paths(fs::canonical(data.path), socket_folder(temp.path)); }
};

// A primary holding the instance lock and serving its socket on a PollLoop,
// counting the second starts.
struct ServingPrimary {
    explicit ServingPrimary(const InstancePaths& instance) : paths(instance), lock(open_lock_file(paths.lock)) {
        EXPECT_TRUE(lock_within(lock.get(), milliseconds(0)));
        serve_requests(listen_on(paths.socket), loop.hooks(),
                       [this](const std::vector<std::string>& args, const std::string& dir) {
                           std::lock_guard lock(mutex);
                           requests.push_back({dir, args});
                       });
    }
    std::vector<SecondStartRequest> seen() {
        std::lock_guard lock(mutex);
        return requests;
    }
    InstancePaths paths;
    quillpad::base::FileDescriptor lock;
    std::mutex mutex;
    std::vector<SecondStartRequest> requests;
    PollLoop loop;  // last: stopped before the rest goes
};

// Everything the primary writes on a connection until it closes it or
// `kPatience` passes; "(open)" is appended when it was still open.
std::string answers_to(int fd) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        // Short polls let the deadline be checked again even when the primary stays silent.
        if (::poll(&entry, 1, 50) <= 0) continue;
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        // Zero means that the primary closed in order, a negative result an error such as a reset.
        // Both end the answer, and neither adds "(open)".
        if (n <= 0) return got;
        got.push_back(byte);
    }
    return got + "(open)";
}

void send_all(int fd, std::string_view bytes) {
    // The primary may close a connection before it has read all of it.
    write_within(fd, bytes, kPatience);
}

}  // namespace

TEST(InstanceRequest, ReadsFramesPieceByPieceAndRefusesWhatCannotBeOne) {
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
        std::uint32_t tag = 0;
        std::string working_dir = {};
        std::vector<std::string> args = {};
    };
    // The length is spelled out because the payload holds a zero byte, at which a plain C string
    // would end. The 29 bytes are 7 for the folder, 17 for the program, 2 for "-x", two bars and
    // the zero.
    const std::string full = frame_of(std::string("/home/a|/usr/bin/quillpad|-x\0", 29));
    // The first part is the folder and each bar starts another argument, so "dir" has none and
    // "dir|" has one empty one. Text stops at the first zero: "d|a\0|b" gives only "a". Size is
    // judged from the header alone, so kMaxPayload passes and one byte more is rejected before any
    // payload arrives. In the megabyte case the last four header bytes, low byte first, give
    // 0x100000, or 1048576.
    const Case cases[] = {
        {"empty", "", Status::Incomplete},
        {"header cut short", full.substr(0, 7), Status::Incomplete},
        {"payload cut short", full.substr(0, full.size() - 1), Status::Incomplete},
        {"whole", full, Status::Complete, kRequestTag, "/home/a", {"/usr/bin/quillpad", "-x"}},
        {"bytes after the frame", full + "junk", Status::Complete, kRequestTag, "/home/a",
         {"/usr/bin/quillpad", "-x"}},
        {"other tag", encode_frame(7, std::string("d|p\0", 4)), Status::Complete, 7, "d", {"p"}},
        {"no bar", frame_of(std::string("dir\0", 4)), Status::Complete, kRequestTag, "dir", {}},
        {"trailing bar", frame_of(std::string("dir|\0", 5)), Status::Complete, kRequestTag, "dir", {""}},
        {"empty payload", frame_of(""), Status::Complete, kRequestTag, "", {}},
        {"no final zero", frame_of("d|a"), Status::Complete, kRequestTag, "d", {"a"}},
        {"text after the zero", frame_of(std::string("d|a\0|b", 6)), Status::Complete, kRequestTag, "d", {"a"}},
        {"invalid UTF-8", frame_of(std::string("d\xff|a\0", 5)), Status::Complete, kRequestTag,
         "d\xef\xbf\xbd", {"a"}},
        {"longest payload", frame_of(std::string(kMaxPayload, 'a')), Status::Complete, kRequestTag,
         std::string(kMaxPayload, 'a'), {}},
        {"oversized, header only", frame_of(std::string(kMaxPayload + 1, 'a')).substr(0, kHeaderSize),
         Status::Rejected},
        {"a megabyte claimed", std::string("\x06\x06\x00\x00\x00\x00\x10\x00", 8), Status::Rejected},
        {"garbage header", std::string(8, '\xff'), Status::Rejected},
    };
    for (const auto& c : cases) {
        const auto result = parse_request(c.bytes);
        ASSERT_EQ(result.status, c.status) << c.name;
        // The tag, folder and arguments are compared only for a complete frame; the other results
        // carry no request to check.
        if (c.status != Status::Complete) continue;
        EXPECT_EQ(result.request.tag, c.tag) << c.name;
        EXPECT_EQ(result.request.working_dir, c.working_dir) << c.name;
        EXPECT_EQ(result.request.args, c.args) << c.name;
    }
}

TEST(InstanceRequest, PayloadJoinsTheDirectoryAndArgumentsWithBars) {
    // The expected 14 bytes include the closing zero, which the explicit length keeps in the
    // comparison.
    EXPECT_EQ(build_payload("/w", {"/bin/q", "a b"}), std::string("/w|/bin/q|a b\0", 14));
    // An empty last argument leaves a trailing bar in the payload and has to come back as an empty
    // argument, not vanish.
    const auto round_trip = parse_request(frame_of(build_payload("/w", {"/bin/q", ""})));
    EXPECT_EQ(round_trip.request.args, (std::vector<std::string>{"/bin/q", ""}));
}

TEST(InstanceServerConcurrent, BadInputIsAnsweredOrDroppedAndNeverStartsANote) {
    Folders folders;
    ServingPrimary primary(folders.paths());
    struct Case {
        const char* name;
        std::string bytes;
        bool close_writing;    // the client ends its side after the bytes
        std::string expected;  // what the primary writes back before closing
    };
    const Case cases[] = {
        {"no tag", "hello", true, ""},
        {"wrong tag", encode_frame(1543, std::string("d|p\0", 4)), false, "R"},
        {"a megabyte", encode_frame(kRequestTag, std::string(1 << 20, 'x')), false, ""},
        {"garbage header", std::string(64, '\xff'), false, ""},
    };
    // Connections that say nothing and stay open, more than the primary keeps.
    std::vector<quillpad::base::FileDescriptor> silent;
    for (std::size_t i = 0; i < kMaxPendingConnections + 4; ++i) silent.push_back(connect_to(primary.paths.socket));
    for (const auto& c : cases) {
        auto connection = connect_to(primary.paths.socket);
        send_all(connection.get(), c.bytes);
        if (c.close_writing) ::shutdown(connection.get(), SHUT_WR);
        EXPECT_EQ(answers_to(connection.get()), c.expected) << c.name;
    }
    // The loop still serves a real request, acknowledged before it runs.
    auto connection = connect_to(primary.paths.socket);
    send_all(connection.get(), frame_of(build_payload("/w", {"/bin/q"})));
    EXPECT_EQ(answers_to(connection.get()), "RA");
    ASSERT_TRUE(eventually([&] { return !primary.seen().empty(); }));
    ASSERT_EQ(primary.seen().size(), 1u);
    EXPECT_EQ(primary.seen()[0].working_dir, "/w");
    EXPECT_EQ(primary.seen()[0].args, std::vector<std::string>{"/bin/q"});
}

// Another user's process gets no answer at all, even with a valid request.
TEST(InstanceServerConcurrent, AnotherUsersConnectionIsRefusedUnanswered) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    Folders folders;
    ServingPrimary primary(folders.paths());
    // Open the door that the folder and socket modes normally keep shut, so
    // only the peer check stands in the way.
    for (const auto& folder : {folders.temp.path, primary.paths.socket.parent_path()})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(primary.paths.socket, fs::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        try {
            auto connection = connect_to(primary.paths.socket);
            send_all(connection.get(), frame_of(build_payload("/w", {"/bin/q"})));
            ::_exit(answers_to(connection.get()).empty() ? 0 : 1);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: no second user, 3: could not connect";
    EXPECT_TRUE(primary.seen().empty());
}

TEST(InstanceGuardConcurrent, SecondStartIsHandedToTheServingPrimary) {
    Folders folders;
    auto first = claim_instance(own_request(), folders.data.path, folders.temp.path);
    ASSERT_EQ(first.kind, ClaimOutcome::Kind::Primary);
    ASSERT_TRUE(first.claim.lock && first.claim.listener);
    PollLoop loop;
    std::atomic<int> second_starts = 0;
    serve_requests(std::move(first.claim.listener), loop.hooks(),
                   [&](const std::vector<std::string>& args, const std::string& dir) {
                       EXPECT_EQ(dir, fs::current_path().string());
                       EXPECT_EQ(args, own_request().args);
                       ++second_starts;
                   });
    EXPECT_EQ(claim_instance(own_request(), folders.data.path, folders.temp.path).kind,
              ClaimOutcome::Kind::Ended);
    EXPECT_TRUE(eventually([&] { return second_starts > 0; }));
    EXPECT_EQ(second_starts, 1);
}

// The guard belongs to the data folder: the runtime folder of the session,
// the spelling of the path and other instances' folders play no part.
TEST(InstanceGuardConcurrent, OneInstancePerDataFolderWhateverTheEnvironmentSays) {
    Folders folders;
    TempFolder other_data;
    const fs::path spelled_through_link = folders.temp.path / "home-link";
    fs::create_directory_symlink(folders.data.path, spelled_through_link);
    TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    auto first = claim_instance(own_request(), folders.data.path, folders.temp.path);
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(first.kind, ClaimOutcome::Kind::Primary);
    PollLoop loop;
    std::atomic<int> second_starts = 0;
    serve_requests(std::move(first.claim.listener), loop.hooks(),
                   [&](const std::vector<std::string>&, const std::string&) { ++second_starts; });

    EXPECT_EQ(claim_instance(own_request(), spelled_through_link, folders.temp.path).kind,
              ClaimOutcome::Kind::Ended);
    EXPECT_TRUE(eventually([&] { return second_starts == 1; }));
    auto beside = claim_instance(own_request(), other_data.path, folders.temp.path);
    EXPECT_EQ(beside.kind, ClaimOutcome::Kind::Primary) << "another data folder runs side by side";
    EXPECT_EQ(second_starts, 1);

    // Nothing of the guard is left in the session's runtime folder; the
    // lock is the data folder's own, private.
    EXPECT_TRUE(fs::is_empty(runtime.path));
    const auto paths = folders.paths();
    EXPECT_EQ(paths.lock.parent_path(), fs::canonical(folders.data.path));
    EXPECT_EQ(fs::status(paths.lock).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(paths.socket,
              instance_paths(fs::canonical(other_data.path), socket_folder(folders.temp.path)).socket);
}

// A gate held by a start that was suspended holding it costs a wait, not the
// request, and never the healthy primary.
TEST(InstanceGuardConcurrent, ABusyNotifyGateStillHandsTheStartOver) {
    Folders folders;
    ServingPrimary primary(folders.paths());
    auto gate = open_lock_file(primary.paths.gate);
    ASSERT_TRUE(lock_within(gate.get(), milliseconds(0)));
    EXPECT_EQ(claim_instance(own_request(), folders.data.path, folders.temp.path).kind,
              ClaimOutcome::Kind::Ended);
    EXPECT_TRUE(eventually([&] { return primary.seen().size() == 1; }));
}

// A local process that keeps opening connections and never writes cannot
// keep a real second start from being answered.
TEST(InstanceGuardConcurrent, AFloodOfSilentConnectionsDoesNotSilenceASecondStart) {
    Folders folders;
    ServingPrimary primary(folders.paths());
    std::atomic<bool> flooding = true;
    std::atomic<int> flood_connections = 0;
    const auto flood = [&] {
        std::deque<quillpad::base::FileDescriptor> held;
        while (flooding) {
            try {
                held.push_back(connect_to(primary.paths.socket));
                ++flood_connections;
            } catch (const CallFailed&) {
                std::this_thread::yield();  // backlog full for a moment
            }
            if (held.size() > 200) held.pop_front();
        }
    };
    std::vector<std::thread> flooders;
    for (int i = 0; i < 4; ++i) flooders.emplace_back(flood);
    ASSERT_TRUE(eventually([&] { return flood_connections > 1000; }));
    const auto outcome = claim_instance(own_request(), folders.data.path, folders.temp.path);
    flooding = false;
    for (auto& flooder : flooders) flooder.join();
    EXPECT_EQ(outcome.kind, ClaimOutcome::Kind::Ended);
    EXPECT_TRUE(eventually([&] { return primary.seen().size() == 1; }));
}

// A lock that cannot be made never lets the program run unguarded.
TEST(InstanceGuard, ALockThatCannotBeMadeRefusesToRun) {
    struct Case {
        const char* name;
        std::function<void(const Folders&)> spoil;
    };
    const Case cases[] = {
        {"lock path taken by a folder",
         [](const Folders& f) { fs::create_directory(f.data.path / "instance.lock"); }},
        {"data folder missing", [](const Folders& f) { fs::remove_all(f.data.path); }},
    };
    for (const auto& c : cases) {
        Folders folders;
        c.spoil(folders);
        const auto outcome = claim_instance(own_request(), folders.data.path, folders.temp.path);
        EXPECT_EQ(outcome.kind, ClaimOutcome::Kind::Refused) << c.name;
        EXPECT_FALSE(outcome.claim.lock) << c.name;
        EXPECT_NE(outcome.reason.find("程序不会启动"), std::string::npos) << c.name;
    }
}

// A primary killed without clean-up leaves its files; the next start owns them.
TEST(InstanceGuard, FilesLeftByADeadPrimaryDoNotStopTheNextStart) {
    Folders folders;
    const auto paths = folders.paths();
    std::ofstream(paths.lock) << "x";
    std::ofstream(paths.gate) << "x";
    {
        auto dead = listen_on(paths.socket);  // closed: the file stays, nobody listens
    }
    ASSERT_TRUE(fs::exists(paths.socket));
    auto claim = claim_instance(own_request(), folders.data.path, folders.temp.path);
    ASSERT_EQ(claim.kind, ClaimOutcome::Kind::Primary);
    ASSERT_TRUE(claim.claim.lock && claim.claim.listener);
    EXPECT_NO_THROW(connect_to(paths.socket));
    EXPECT_EQ(fs::status(paths.socket).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(InstanceGuard, SocketFolderIsAPrivateFolderOfThisUser) {
    TempFolder tmp;
    const auto expected = tmp.path / ("com.vexmora.quillpad-" + std::to_string(::getuid()));
    EXPECT_EQ(socket_folder(tmp.path), expected);
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms::owner_all);
    if (::getuid() == 0) {
        // A folder someone else made there is not used.
        ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
        EXPECT_THROW(socket_folder(tmp.path), CallFailed);
    }
}
