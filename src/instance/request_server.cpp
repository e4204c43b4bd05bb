#include "instance/request_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include "instance/posix_objects.hpp"
#include "instance/request.hpp"
#include "logging/logging.hpp"

namespace quillpad::instance {
namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr int kAcceptsPerTurn = 64;

using Clock = std::chrono::steady_clock;

struct Connection {
    base::FileDescriptor fd;
    std::string received;
    Clock::time_point last_heard = Clock::now();
};

// The first eviction of a burst is worth a warning; a flood's thousands are not.
bool worth_logging(std::uint64_t evictions) { return evictions == 1 || evictions % 1000 == 0; }

class Server : public std::enable_shared_from_this<Server> {
public:
    Server(base::FileDescriptor listener, MainLoop loop, SecondStartHandler handler)
        : listener_(std::move(listener)), loop_(std::move(loop)), handler_(std::move(handler)) {}

    void start() {
        loop_.watch_readable(listener_.get(), [self = shared_from_this()] {
            self->accept_waiting();
            return true;
        });
    }

private:
    // A bounded number per turn of the loop: a flood of connections must not
    // keep the main loop in here.
    void accept_waiting() {
        for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
            base::FileDescriptor fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd) return;  // EAGAIN, or a connection that went away first
            const auto peer = peer_of(fd.get());
            if (!peer || !peer_allowed(*peer, ::getuid())) continue;  // closed unanswered
            admit(std::make_shared<Connection>(Connection{std::move(fd), {}}));
        }
    }

    // A second start writes its request right after connecting, so it is
    // read at once: under a flood of connections it is answered before
    // anything can make it give way.
    void admit(const std::shared_ptr<Connection>& connection) {
        if (!read_from(*connection)) return;
        if (pending_.size() >= kMaxPendingConnections) evict_longest_silent();
        pending_.push_back(connection);
        loop_.watch_readable(connection->fd.get(), [self = shared_from_this(), connection] {
            const bool more = self->read_from(*connection);
            if (!more) self->forget(connection);
            return more;
        });
    }

    void evict_longest_silent() {
        const auto longest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
            return a->last_heard < b->last_heard;
        });
        // Its watch sees the end of the stream and closes it.
        ::shutdown((*longest)->fd.get(), SHUT_RDWR);
        pending_.erase(longest);
        if (worth_logging(++evictions_))
            logging::logger("single_instance")
                ->warn("single-instance: {} connections waited without a request; closed the longest silent "
                       "one ({} so far)",
                       kMaxPendingConnections, evictions_);
    }

    void forget(const std::shared_ptr<Connection>& connection) {
        std::erase(pending_, connection);
    }

    // False once the connection is done with: closed, or handed on.
    bool read_from(Connection& connection) {
        char chunk[kReadChunk];
        const ssize_t got = ::recv(connection.fd.get(), chunk, sizeof(chunk), 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (got <= 0) {
            connection.fd.close();
            return false;
        }
        connection.received.append(chunk, static_cast<std::size_t>(got));
        connection.last_heard = Clock::now();
        auto parsed = parse_request(connection.received);
        switch (parsed.status) {
        case ParseResult::Status::Incomplete:
            return true;
        case ParseResult::Status::Rejected:
            logging::logger("single_instance")->debug("single-instance: dropped a request: {}", parsed.reason);
            connection.fd.close();
            return false;
        case ParseResult::Status::Complete:
            answer(std::move(connection.fd), std::move(parsed.request));
            return false;
        }
        return false;
    }

    // The send's return at once; the acknowledgement from a later turn of the
    // loop, just before the request is acted on.
    void answer(base::FileDescriptor fd, Request request) {
        if (::send(fd.get(), &kReceived, 1, MSG_NOSIGNAL) != 1 || request.tag != kRequestTag) return;
        auto shared_fd = std::make_shared<base::FileDescriptor>(std::move(fd));
        try {
            loop_.post([self = shared_from_this(), shared_fd, request = std::move(request)] {
                ::send(shared_fd->get(), &kAcknowledged, 1, MSG_NOSIGNAL);
                shared_fd->close();
                self->handler_(request.args, request.working_dir);
            });
        } catch (const std::exception&) {
            logging::logger("single_instance")->warn("single-instance: run_on_main failed; ACK will not be signaled");
        }
    }

    base::FileDescriptor listener_;
    MainLoop loop_;
    SecondStartHandler handler_;
    std::deque<std::shared_ptr<Connection>> pending_;
    std::uint64_t evictions_ = 0;
};

}  // namespace

void serve_requests(base::FileDescriptor listener, MainLoop loop, SecondStartHandler handler) {
    std::make_shared<Server>(std::move(listener), std::move(loop), std::move(handler))->start();
}

}  // namespace quillpad::instance
