#pragma once
// The other process behind the instance socket: what it runs, and ending it.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/handle.hpp"

namespace quillpad::instance {

// The executable a process runs, from /proc/<pid>/exe; a file replaced since
// the start (" (deleted)") still counts as its path. Nothing when unknown.
std::optional<std::string> executable_of(pid_t pid);
std::optional<std::string> own_executable();

// Paths on Linux differ in case, so they must match exactly.
bool same_executable(std::string_view theirs, std::string_view own);

// pidfd_open(2). Throws CallFailed.
base::FileDescriptor open_process(pid_t pid);
// SIGKILL through the process descriptor. Throws CallFailed.
void kill_process(int pidfd);
// True when the process ended within `timeout`.
bool wait_for_exit(int pidfd, std::chrono::milliseconds timeout);

}  // namespace quillpad::instance
