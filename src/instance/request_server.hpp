#pragma once
// The primary's side of the instance socket, served on the main loop itself:
// a main loop that hangs answers nobody, which is how a second start tells a
// hung primary from a healthy one. Nothing here ever blocks the loop: every
// descriptor is non-blocking and each connection is read as its bytes come.
#include <functional>
#include <string>
#include <vector>

#include "base/handle.hpp"

namespace quillpad::instance {

// What the server needs from the event loop.
struct MainLoop {
    // Calls `on_readable` on the main loop each time `fd` can be read or has
    // hung up, until it returns false.
    std::function<void(int fd, std::function<bool()> on_readable)> watch_readable;
    // Runs `task` on the main loop later; throws when the loop refuses it.
    std::function<void(std::function<void()> task)> post;
};

// Runs on the main loop for each accepted request, after its acknowledgement.
using SecondStartHandler =
    std::function<void(const std::vector<std::string>& args, const std::string& working_dir)>;

// At most this many connections wait for their request; a further one makes
// the one silent for longest give way, so silent connections cannot use up
// descriptors.
inline constexpr std::size_t kMaxPendingConnections = 16;

// Serves `listener` for the rest of the process. Connections of another
// user are closed unanswered; a frame with another tag is answered and
// ignored; bytes that cannot become a frame close the connection.
void serve_requests(base::FileDescriptor listener, MainLoop loop, SecondStartHandler handler);

}  // namespace quillpad::instance
