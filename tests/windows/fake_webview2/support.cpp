#include <cstdio>
#include <map>
#include <mutex>

#include "fake.hpp"

namespace fake_webview2 {

std::string utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size) - 1);
    return out;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

HRESULT give(LPWSTR* out, std::wstring_view text) {
    if (!out) return E_POINTER;
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy) return E_OUTOFMEMORY;
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    *out = copy;
    return S_OK;
}

bool wildcard_match(std::wstring_view pattern, std::wstring_view text) {
    // Iterative matching with one backtrack point for the last `*`.
    size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++, resume = t;
        } else if (star != std::wstring_view::npos) {
            p = star + 1, t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::string hresult_text(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// --- the log -----------------------------------------------------------------

namespace {

std::mutex log_mutex;
long long sequence = 0;

std::wstring log_path() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_LOG", path, std::size(path));
    return length > 0 && length < std::size(path) ? std::wstring(path, length) : std::wstring();
}

// Appended with one write per line, so lines of several processes never mix.
void append_line(const std::wstring& path, const std::string& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

void record(json line) {
    const std::wstring path = log_path();
    if (path.empty()) return;
    const std::lock_guard lock(log_mutex);
    line["seq"] = ++sequence;
    line["pid"] = GetCurrentProcessId();
    append_line(path, line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
}

HRESULT not_implemented(const char* object, int view, const char* call) {
    record({{"object", object}, {"view", view}, {"call", call}, {"unimplemented", true}});
    return E_NOTIMPL;
}

void record_missing_interface(const char* object, int view, REFIID iid) {
    wchar_t text[64] = {};
    StringFromGUID2(iid, text, std::size(text));
    record({{"object", object}, {"view", view}, {"call", "QueryInterface"}, {"iid", utf8(text)},
            {"unimplemented", true}});
}

bool refuse_wrong_thread(const char* object, int view, const char* call) {
    if (GetCurrentThreadId() == ui_thread()) return false;
    record({{"object", object}, {"view", view}, {"call", call}, {"wrong_thread", true}});
    return true;
}

// --- the UI thread -------------------------------------------------------

namespace {

constexpr UINT kRunWork = WM_APP + 1;
HWND dispatcher = nullptr;
DWORD dispatcher_thread = 0;
std::map<UINT_PTR, std::function<void()>> timers;
UINT_PTR next_timer = 1;

LRESULT CALLBACK dispatcher_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunWork) {
        std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
        (*work)();
        return 0;
    }
    if (message == WM_TIMER) {
        KillTimer(window, wparam);
        const auto found = timers.find(wparam);
        if (found == timers.end()) return 0;
        const auto work = std::move(found->second);
        timers.erase(found);
        work();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void bind_ui_thread() {
    if (dispatcher) return;
    WNDCLASSW type{};
    type.lpfnWndProc = dispatcher_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"QuillpadFakeWebView2Dispatcher";
    RegisterClassW(&type);
    dispatcher = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                                 nullptr);
    dispatcher_thread = GetCurrentThreadId();
}

DWORD ui_thread() { return dispatcher_thread; }

void post(std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    if (!PostMessageW(dispatcher, kRunWork, 0, reinterpret_cast<LPARAM>(boxed))) delete boxed;
}

UINT_PTR after(unsigned milliseconds, std::function<void()> work) {
    const UINT_PTR id = next_timer++;
    timers.emplace(id, std::move(work));
    SetTimer(dispatcher, id, milliseconds, nullptr);
    return id;
}

void cancel(UINT_PTR timer) {
    KillTimer(dispatcher, timer);
    timers.erase(timer);
}

}  // namespace fake_webview2
