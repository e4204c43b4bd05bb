#pragma once
// The single-instance guard on Windows: a named instance mutex held by the
// primary for its life, a notify gate that lets one secondary at a time
// talk to it, an acknowledge event, and a hidden window that takes the
// request as WM_COPYDATA. A secondary hands its request over and ends; a
// primary that no longer answers is ended if it runs this very executable,
// and the secondary takes over.
//
// Two mends over the plain design: the names carry a digest of the data
// folder, so each data folder (installed, or a portable copy) has its own
// instance; and a gate that stays busy (other secondaries talking to a
// healthy primary) never leads to ending the primary: the secondary only
// waits for the instance mutex.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpad::instance::win32 {

struct GuardNames {
    std::wstring mutex, window_class, window_title, ack_event, gate;
};

// "com.vexmora.quillpad-<digest of the data folder>" plus -sim, -sic, -siw,
// -sia and -sin; the digest ignores the case of the folder's path.
GuardNames guard_names(const std::filesystem::path& data_folder);

struct Request {
    std::string working_dir;
    std::vector<std::string> args;
};

// Runs a task on the primary's main thread (the thread of its event loop);
// false when the loop refuses it.
using PostToMainThread = std::function<bool(std::function<void()>)>;
using RequestHandler = std::function<void(const Request&)>;

// What the primary keeps until it ends: the mutex, the event and the
// window. The window belongs to the thread that claimed.
class PrimaryInstance {
public:
    ~PrimaryInstance();
    PrimaryInstance(const PrimaryInstance&) = delete;
    PrimaryInstance& operator=(const PrimaryInstance&) = delete;
    HWND window() const { return window_; }

private:
    friend struct GuardSteps;
    PrimaryInstance() = default;
    HANDLE mutex_ = nullptr;
    HANDLE ack_event_ = nullptr;
    HWND window_ = nullptr;
};

enum class Outcome {
    Primary,      // this process runs on as the primary
    Unprotected,  // the mutex could not be made: run on without a guard
    HandedOver,   // the primary took the request: end with exit code 0
    GaveUp,       // no primary answered and none could be replaced: exit 0
};

struct Claim {
    Outcome outcome = Outcome::GaveUp;
    std::unique_ptr<PrimaryInstance> primary;  // when Primary
};

// The payload sent to a primary: "<working dir>|<arg0>|<arg1>..." and a zero byte.
Claim claim_instance(const GuardNames& names, const Request& own, PostToMainThread post, RequestHandler handler);

// This process's working directory and command line, as UTF-8.
Request own_request();

// Equal length and equal characters, ignoring the case of A to Z only.
bool same_executable_path(std::wstring_view a, std::wstring_view b);

}  // namespace quillpad::instance::win32
