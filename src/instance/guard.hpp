#pragma once
// The single-instance guard, run first thing in the process, before the
// desktop and logging exist. There is one instance per data folder: a
// second start on the same folder hands its request to the running
// instance and ends; a running instance that no longer answers on its
// socket is ended if it is a copy of this very program, and this process
// takes over. Starts on different data folders run side by side.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/handle.hpp"

namespace quillpad::instance {

// What the primary keeps for the rest of its life. `listener` is missing
// when the socket could not be set up; the lock never is.
struct PrimaryClaim {
    base::FileDescriptor lock;
    base::FileDescriptor listener;
};

struct SecondStartRequest {
    std::string working_dir;
    std::vector<std::string> args;
};

struct ClaimOutcome {
    enum class Kind {
        Primary,  // this process runs on, holding `claim`
        Ended,    // handed to the running instance, or it could not be replaced: exit 0
        Refused,  // the guard could not be made: `reason` is shown, exit 1
    };
    Kind kind = Kind::Refused;
    PrimaryClaim claim;
    std::string reason;  // for the user, in Chinese
};

// Claims `data_folder` (created beforehand) for this process; the socket
// folder is made under `temp_folder`. Lines go to standard error and to the
// data folder's log.
ClaimOutcome claim_instance(const SecondStartRequest& request, const std::filesystem::path& data_folder,
                            const std::filesystem::path& temp_folder);
ClaimOutcome claim_instance(const SecondStartRequest& request, const std::filesystem::path& data_folder);

// This process's working directory (empty when unknown or not UTF-8) and
// its command line.
SecondStartRequest own_request();

}  // namespace quillpad::instance
