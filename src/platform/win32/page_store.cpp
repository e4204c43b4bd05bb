#include "platform/win32/page_store.hpp"

#include <map>
#include <memory>

namespace quillpad::platform::win32 {
namespace {

constexpr const wchar_t* kGoingAway = L"window.dispatchEvent(new Event('pagehide'));";
constexpr UINT kPollMs = 10;

struct PageStore {
    ShellState* state = nullptr;
    int scripts_running = 0;
    int quiet_polls = 0;
    std::chrono::steady_clock::time_point deadline;
    std::function<void()> done;
};

// Timers of the main thread by id; a thread timer carries nothing else.
std::map<UINT_PTR, std::shared_ptr<PageStore>>& running_stores() {
    static std::map<UINT_PTR, std::shared_ptr<PageStore>> stores;
    return stores;
}

// The page's store call reaches the shell before its script's result does,
// so a first quiet poll may still miss a call on its way; two in a row do not.
void CALLBACK poll_stores(HWND, UINT, UINT_PTR timer, DWORD) {
    auto found = running_stores().find(timer);
    if (found == running_stores().end()) return;
    PageStore& store = *found->second;
    const bool quiet = store.scripts_running == 0 && store.state->calls_in_flight == 0;
    store.quiet_polls = quiet ? store.quiet_polls + 1 : 0;
    if (store.quiet_polls < 2 && std::chrono::steady_clock::now() < store.deadline) return;
    KillTimer(nullptr, timer);
    const auto finished = std::move(found->second);
    running_stores().erase(found);
    finished->done();
}

}  // namespace

void ask_pages_to_store(ShellState& state, std::chrono::milliseconds limit, std::function<void()> done) {
    auto store = std::make_shared<PageStore>();
    store->state = &state;
    store->deadline = std::chrono::steady_clock::now() + limit;
    store->done = std::move(done);
    for (const auto& [label, window] : state.windows) {
        if (!window->view) continue;  // no page yet: nothing typed into it
        ++store->scripts_running;
        // A page that failed to run it has nothing to store either.
        const auto ran = ScriptDone::make(IID_ICoreWebView2ExecuteScriptCompletedHandler,
                                          [store](HRESULT, LPCWSTR) { --store->scripts_running; });
        if (FAILED(window->view->ExecuteScript(kGoingAway, ran.get()))) --store->scripts_running;
    }
    const UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, poll_stores);
    if (timer == 0) {
        store->done();  // no way to wait: store what was asked and go on
        return;
    }
    running_stores().emplace(timer, std::move(store));
}

}  // namespace quillpad::platform::win32
