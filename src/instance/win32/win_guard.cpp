/*
 * Claims a data folder for one process through a named mutex; its owner is the primary and also
 * keeps an event and a hidden window. A later start finds that window, sends its request by
 * WM_COPYDATA and waits for the event, which the primary sets from a task on its event loop. If
 * the hand-over fails, the window's owner is ended when it runs the same executable, and the later
 * start waits for the mutex to take over. A second mutex, the gate, admits one sender at a time,
 * since all senders share the one event.
 */
#include "instance/win32/win_guard.hpp"

#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "instance/request.hpp"
#include "logging/line_format.hpp"
#include "platform/os/executable.hpp"
#include "platform/os/win32/wide.hpp"

namespace quillpad::instance::win32 {
namespace {

using platform::win32::narrow;

// The waits of one start add up: gate 8000, send 5000, acknowledgement 5000, exit 8000 and mutex
// 8000 make about 34 seconds at worst. A gate holder can need 5000 + 5000 ms, longer than the 8000
// the next start waits for the gate, so a busy gate says nothing about the primary's health.
constexpr DWORD kGateWaitMs = 8000;
constexpr UINT kSendWaitMs = 5000;
// The time-out warning in hand_over spells out 5000ms in its text, so change both together.
constexpr DWORD kAckWaitMs = 5000;
constexpr DWORD kExitWaitMs = 8000;
constexpr DWORD kMutexWaitMs = 8000;
constexpr DWORD kImagePathUnits = 1024;
// A task for the window's own thread, posted by the hand-over thread.
constexpr UINT kRunTask = WM_APP + 1;

// The guard runs before logging exists: its lines go to standard error.
template <class... Args>
void report(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args) {
    const auto line = fmt::format("{} {} quillpad_lib::single_instance_win: {}\n",
                                  logging::utc_timestamp(std::chrono::system_clock::now()), logging::level_name(level),
                                  fmt::format(format, std::forward<Args>(args)...));
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}
constexpr auto kWarn = spdlog::level::warn;
constexpr auto kInfo = spdlog::level::info;

// Shared by the window, the hand-over threads and the posted tasks, each holding its own
// reference, so it outlives the window while a request is still on its way. `handler_lock` lets
// one handler call run at a time, whichever thread `post` uses.
struct WindowContext {
    PostToMainThread post;
    RequestHandler handler;
    HANDLE ack_event = nullptr;
    std::mutex handler_lock;
};
using SharedContext = std::shared_ptr<WindowContext>;

// Returns a copy of the shared pointer, so the context stays alive for the caller even if the
// window drops its own. Null before WM_CREATE has stored the slot and after WM_DESTROY has cleared
// it.
SharedContext context_of(HWND window) {
    auto* slot = reinterpret_cast<SharedContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return slot ? *slot : nullptr;
}

// The system hands over the whole message, so no length cap applies: a
// command line of CJK text can pass 64 KiB in UTF-8.
Request request_from(const COPYDATASTRUCT& data) {
    // The view covers the sender's bytes, which are valid only while the message is handled;
    // split_payload copies them into strings before the procedure returns.
    const std::string_view payload =
        data.lpData ? std::string_view(static_cast<const char*>(data.lpData), data.cbData) : std::string_view();
    auto parsed = split_payload(kRequestTag, payload);
    return Request{std::move(parsed.working_dir), std::move(parsed.args)};
}

// Answers at once; a new thread asks the event loop to acknowledge and run
// the handler, so the acknowledgement proves that the loop itself runs.
void accept(const SharedContext& context, Request request) {
    try {
        std::thread([context, request = std::move(request)] {
            const bool posted = context->post([context, request] {
                // Set before the lock is taken, so a handler still busy with an earlier request
                // does not use up the sender's acknowledgement wait.
                if (context->ack_event) SetEvent(context->ack_event);
                const std::lock_guard lock(context->handler_lock);
                context->handler(request);
            });
            if (!posted) report(kWarn, "single-instance: run_on_main_thread failed; ACK will not be signaled");
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the request is dropped unacknowledged and the secondary takes over.
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            // Takes over the SharedContext that become_primary allocated and passed as the
            // creation parameter; WM_DESTROY deletes it.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return 0;
        }
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            const SharedContext context = context_of(window);
            // TRUE only tells the sender that the window procedure ran. A message with another tag
            // gets the same answer but no acknowledgement, as no task is posted for it.
            if (!context || !data || data->dwData != kRequestTag) return TRUE;
            accept(context, request_from(*data));
            return TRUE;
        }
        case kRunTask: {
            const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
            if (task) (*task)();
            return 0;
        }
        case WM_DESTROY:
            delete reinterpret_cast<SharedContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

// The hidden window's own message loop is the main thread's event loop.
PostToMainThread post_through(HWND* window) {
    // Keeps the address of the handle, not its value: become_primary calls this before the window
    // exists, and the handle is read at each post.
    return [window](std::function<void()> task) {
        // A message carries only a number, so the task travels as a raw pointer. A successful post
        // passes ownership to the kRunTask case, which deletes the task after running it; a failed
        // one leaves it to be deleted here.
        auto* owned = new std::function<void()>(std::move(task));
        if (PostMessageW(*window, kRunTask, 0, reinterpret_cast<LPARAM>(owned))) return true;
        delete owned;
        return false;
    };
}

// Owns the mutex handle and, once taken, the mutex itself. The destructor gives both back, so each
// return from hand_over lets the next sender in.
class Gate {
public:
    explicit Gate(HANDLE handle) : handle_(handle) {}
    ~Gate() {
        if (held_) ReleaseMutex(handle_);
        CloseHandle(handle_);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // Ownership and an abandoned gate both count as taken.
    DWORD take(DWORD wait_ms) {
        const DWORD result = WaitForSingleObject(handle_, wait_ms);
        // An abandoned gate means its holder died while talking to the primary. Nothing needs
        // repair, as the next sender resets the event before using it.
        held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        return result;
    }
    bool held() const { return held_; }

private:
    HANDLE handle_;
    bool held_ = false;
};

std::uint64_t path_digest(const std::filesystem::path& folder) {
    std::wstring text = std::filesystem::absolute(folder).lexically_normal().make_preferred().native();
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: a name, not a secret
    for (const wchar_t unit : text) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

struct GuardSteps {
    enum class HandOff { Acknowledged, Unhealthy, GateBusy };

    // Acknowledged needs both proofs: the window procedure returned from the message, and the
    // event loop ran the posted task. GateBusy is kept apart from Unhealthy because the caller
    // ends the primary only for the latter.
    static HandOff hand_over(const GuardNames& names, HWND window, const Request& own) {
        HANDLE gate_handle = CreateMutexW(nullptr, FALSE, names.gate.c_str());
        if (!gate_handle) {
            report(kWarn, "single-instance: CreateMutexW(notify gate) failed ({})", GetLastError());
            return HandOff::Unhealthy;
        }
        Gate gate(gate_handle);
        if (const DWORD result = gate.take(kGateWaitMs); !gate.held()) {
            report(kWarn, "single-instance: notify gate timed out ({})", result);
            return HandOff::GateBusy;
        }
        HANDLE ack = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, names.ack_event.c_str());
        if (!ack) {
            report(kWarn, "single-instance: ACK event missing (err {}); treating primary as unhealthy", GetLastError());
            return HandOff::Unhealthy;
        }
        // The event is manual-reset and stays set after the last hand-over. Without this reset,
        // before the send, an old acknowledgement would pass for the answer to this request.
        ResetEvent(ack);
        std::string payload = build_payload(own.working_dir, own.args);
        // The size counts the zero byte that build_payload appends; the reader cuts the text
        // there.
        COPYDATASTRUCT data{kRequestTag, static_cast<DWORD>(payload.size()), payload.data()};
        DWORD_PTR answer = 0;
        // Zero means a time-out, a hung window or a failed send. The call returns as soon as the
        // window procedure does, so the time the handler takes is not part of this wait.
        const LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                                 SMTO_ABORTIFHUNG, kSendWaitMs, &answer);
        if (!sent) {
            CloseHandle(ack);
            return HandOff::Unhealthy;
        }
        const DWORD acknowledged = WaitForSingleObject(ack, kAckWaitMs);
        CloseHandle(ack);
        if (acknowledged != WAIT_OBJECT_0) {
            report(kWarn, "single-instance: main-thread ACK timed out after 5000ms (zombie primary?)");
            return HandOff::Unhealthy;
        }
        return HandOff::Acknowledged;
    }

    static std::optional<std::wstring> image_of(DWORD pid) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) return std::nullopt;
        std::wstring path(kImagePathUnits, L'\0');
        DWORD size = kImagePathUnits;
        const bool ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
        CloseHandle(process);
        // Also the result for a path that does not fit in 1024 units; the caller then leaves the
        // process running.
        if (!ok || size == 0) return std::nullopt;
        path.resize(size);
        return path;
    }

    // Ends the window's owner only when it runs this very executable.
    static void end_hung_primary(HWND window) {
        report(kInfo, "single-instance: primary unresponsive (WndProc and/or main ACK); taking over");
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        // Zero means the window is already gone. The window can also belong to this process, which
        // must not end itself.
        if (pid == 0 || pid == GetCurrentProcessId()) return;
        const auto own = platform::executable_path();
        if (!own) return;
        const auto theirs = image_of(pid);
        if (!theirs) {
            report(kWarn, "single-instance: could not resolve image for pid {}", pid);
            return;
        }
        if (!same_executable_path(*theirs, own->native())) {
            report(kWarn, "single-instance: refusing to terminate pid {} ({} != {})", pid, narrow(*theirs),
                   narrow(own->native()));
            return;
        }
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
        if (!process) {
            report(kWarn, "single-instance: OpenProcess({}) failed ({})", pid, GetLastError());
            return;
        }
        report(kInfo, "single-instance: terminating hung/zombie primary pid {}", pid);
        // TerminateProcess only starts the ending, so the handle is waited on for up to 8000 ms.
        // Once the process is gone, its mutex counts as abandoned and the wait in claim_instance
        // can take it.
        if (TerminateProcess(process, 1)) {
            WaitForSingleObject(process, kExitWaitMs);
            CloseHandle(process);
            Sleep(50);
        } else {
            report(kWarn, "single-instance: TerminateProcess({}) failed ({})", pid, GetLastError());
            CloseHandle(process);
        }
    }

    // Takes over `mutex`, which this thread must already own. A missing event or window is
    // reported but does not stop the claim: the process still becomes the primary, only without a
    // way to acknowledge or receive requests.
    static Claim become_primary(HANDLE mutex, const GuardNames& names, PostToMainThread post,
                                RequestHandler handler) {
        auto primary = std::unique_ptr<PrimaryInstance>(new PrimaryInstance);
        primary->mutex_ = mutex;
        // Made before the window, because a later start looks for the window first and then
        // expects to open this event. Manual-reset and initially unset.
        primary->ack_event_ = CreateEventW(nullptr, TRUE, FALSE, names.ack_event.c_str());
        if (!primary->ack_event_) report(kWarn, "single-instance: CreateEventW(ACK) failed ({})", GetLastError());
        auto context = std::make_shared<WindowContext>();
        // The primary lives on the heap, so the address of `window_` stays the same when its
        // unique_ptr moves into the returned Claim.
        context->post = post ? std::move(post) : post_through(&primary->window_);
        context->handler = std::move(handler);
        context->ack_event = primary->ack_event_;

        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = window_procedure;
        window_class.hInstance = module;
        window_class.lpszClassName = names.window_class.c_str();
        RegisterClassExW(&window_class);  // a second primary in one process finds it registered
        auto* slot = new SharedContext(std::move(context));
        primary->window_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                                           names.window_class.c_str(), names.window_title.c_str(), 0, 0, 0, 0, 0,
                                           nullptr, nullptr, module, slot);
        if (primary->window_) {
            SetWindowLongPtrW(primary->window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        } else {
            report(kWarn, "single-instance: CreateWindowExW failed ({})", GetLastError());
            delete slot;
        }
        return {Outcome::Primary, std::move(primary)};
    }

    static void close_primary(PrimaryInstance& primary) {
        // The window goes first, so later starts stop finding it while the event and mutex still
        // exist. DestroyWindow and ReleaseMutex work only on the thread that created the window
        // and took the mutex, so the primary must be destroyed on the thread that claimed it.
        if (primary.window_) DestroyWindow(primary.window_);
        if (primary.ack_event_) CloseHandle(primary.ack_event_);
        if (primary.mutex_) {
            ReleaseMutex(primary.mutex_);
            CloseHandle(primary.mutex_);
        }
    }
};

PrimaryInstance::~PrimaryInstance() { GuardSteps::close_primary(*this); }

GuardNames guard_names(const std::filesystem::path& data_folder) {
    const std::wstring base = L"com.vexmora.quillpad-" + platform::win32::widen(fmt::format("{:016x}", path_digest(data_folder)));
    return {base + L"-sim", base + L"-sic", base + L"-siw", base + L"-sia", base + L"-sin"};
}

Claim claim_instance(const GuardNames& names, const Request& own, PostToMainThread post, RequestHandler handler) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, names.mutex.c_str());
    if (!mutex) {
        report(kWarn, "single-instance: CreateMutexW failed ({})", GetLastError());
        return {Outcome::Unprotected, nullptr};
    }
    // CreateMutexW succeeds for an existing mutex too but then ignores the request for ownership;
    // only the last error tells the cases apart, so it must be read before another call can change
    // it.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return GuardSteps::become_primary(mutex, names, std::move(post), std::move(handler));

    if (HWND window = FindWindowW(names.window_class.c_str(), names.window_title.c_str()); !window) {
        report(kWarn, "single-instance: mutex held but SI window missing; attempting takeover");
    } else {
        switch (GuardSteps::hand_over(names, window, own)) {
            case GuardSteps::HandOff::Acknowledged: CloseHandle(mutex); return {Outcome::HandedOver, nullptr};
            case GuardSteps::HandOff::Unhealthy: GuardSteps::end_hung_primary(window); break;
            case GuardSteps::HandOff::GateBusy: break;  // others are talking to it: wait, never end it
        }
    }
    // Reached without a successful hand-over, whether or not a process was ended. An owner that
    // ended without releasing gives WAIT_ABANDONED, which grants ownership just as WAIT_OBJECT_0
    // does; one that lives on keeps the mutex, and this start gives up after 8000 ms.
    const DWORD result = WaitForSingleObject(mutex, kMutexWaitMs);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
        report(kWarn, "single-instance: could not acquire mutex after takeover attempt ({}); exiting", result);
        CloseHandle(mutex);
        return {Outcome::GaveUp, nullptr};
    }
    return GuardSteps::become_primary(mutex, names, std::move(post), std::move(handler));
}

Request own_request() {
    Request request;
    std::wstring dir(MAX_PATH, L'\0');
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    // With too small a buffer the call returns the size needed, counting the final zero; otherwise
    // the length without it. The second result is checked below, since the directory may have
    // changed to a longer one in between, and then counts as unknown.
    if (length > dir.size()) {
        dir.resize(length);
        length = GetCurrentDirectoryW(length, dir.data());
    }
    dir.resize(length <= dir.size() ? length : 0);
    // Empty when not valid UTF-16 (a lone surrogate has no UTF-8 form).
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, dir.data(), static_cast<int>(dir.size()), nullptr, 0,
                            nullptr, nullptr) > 0)
        request.working_dir = narrow(dir);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed split gives a null array and so no arguments; LocalFree accepts the null.
    for (int i = 0; args && i < count; ++i) request.args.push_back(narrow(args[i]));
    LocalFree(args);
    return request;
}

// Folds only A to Z: C:\App\Q.exe matches c:\app\q.exe, but paths that differ in the case of an
// accented letter count as different. A mismatch makes end_hung_primary leave the process alone,
// so doubt falls on the side of not ending it.
bool same_executable_path(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace quillpad::instance::win32
