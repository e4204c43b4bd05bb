// A stand-in for the program in the guard's tests: it runs the guard for the
// data folder given, and writes what happened to a log file, one line each:
//   guard_probe.exe <data folder> <log file> [args...]
// "primary <pid>", then "request <args after the log file>" for each
// request taken; "handed-over", "gave-up" or "unprotected" otherwise.
#include <windows.h>

#include <string>

#include "instance/win32/win_guard.hpp"
#include "platform/os/files.hpp"

namespace {

using namespace quillpad;

// Wine's appends from several processes can land on the same offset, so
// the probes take turns through a mutex of their own.
void log_line(const std::filesystem::path& log, const std::string& line) {
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"quillpad-guard-probe-log");
    if (turn) WaitForSingleObject(turn, INFINITE);
    platform::append_without_waiting(log, line + "\n");
    if (turn) ReleaseMutex(turn), CloseHandle(turn);
}

std::string joined_after_log(const instance::win32::Request& request) {
    std::string text;
    for (std::size_t i = 3; i < request.args.size(); ++i) text += (i > 3 ? " " : "") + request.args[i];
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::filesystem::path data = argv[1], log = argv[2];
    auto claim = instance::win32::claim_instance(
        instance::win32::guard_names(data), instance::win32::own_request(), {},
        [log](const instance::win32::Request& request) { log_line(log, "request " + joined_after_log(request)); });
    switch (claim.outcome) {
        case instance::win32::Outcome::HandedOver: log_line(log, "handed-over"); return 0;
        case instance::win32::Outcome::GaveUp: log_line(log, "gave-up"); return 0;
        case instance::win32::Outcome::Unprotected: log_line(log, "unprotected"); return 3;
        case instance::win32::Outcome::Primary: break;
    }
    log_line(log, "primary " + std::to_string(GetCurrentProcessId()));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
