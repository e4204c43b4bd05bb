#pragma once
// The single-instance guard, run first thing in the process, before the
// desktop and logging exist. A second start hands its request to the
// running instance and ends; a running instance that no longer answers is
// ended if it is a copy of this very program, and this process takes over.
#include <optional>
#include <string>
#include <vector>

#include "base/handle.hpp"

namespace quillpad::instance {

// What the primary keeps for the rest of its life. `listener` is missing
// when the socket could not be set up, and both are missing when the
// process runs without protection.
struct PrimaryClaim {
    base::FileDescriptor lock;
    base::FileDescriptor listener;
};

struct SecondStartRequest {
    std::string working_dir;
    std::vector<std::string> args;
};

// Returns in the process that is to run on; nothing when the request was
// handed to the running instance (or it could not be replaced) and this
// process must end with exit code 0.
std::optional<PrimaryClaim> claim_instance(const SecondStartRequest& request);

// This process's working directory (empty when unknown or not UTF-8) and
// its command line.
SecondStartRequest own_request();

}  // namespace quillpad::instance
