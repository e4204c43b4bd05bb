#pragma once
// Shared pieces of the test double of the WebView2 runtime: COM reference
// counting, event handler lists, strings, the call log and the UI thread's
// work queue. The double stands in for WebView2Loader.dll in tests only.
#include <windows.h>

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WebView2.h"

namespace fake_webview2 {

using nlohmann::json;

// --- strings ---------------------------------------------------------------
std::string utf8(const wchar_t* text);
std::wstring wide(std::string_view text);
// Hands a text out as the runtime does: a copy the caller frees with CoTaskMemFree.
HRESULT give(LPWSTR* out, std::wstring_view text);
// `*` any run of characters, `?` one character: the runtime's filter patterns.
bool wildcard_match(std::wstring_view pattern, std::wstring_view text);
std::string hresult_text(HRESULT hr);

// --- the log -----------------------------------------------------------------
// One JSON line per call or event, appended to the file named by
// QUILLPAD_FAKE_WEBVIEW2_LOG (several processes may share it: every line
// carries the process id).
void record(json line);
// Logs a method the double does not implement and answers E_NOTIMPL.
HRESULT not_implemented(const char* object, int view, const char* call);
// Calls from a thread other than the one that made the environment are
// refused, as the runtime refuses them; logged so the fault is visible.
bool refuse_wrong_thread(const char* object, int view, const char* call);

// --- the UI thread -------------------------------------------------------
// Callbacks run later from the message loop of the thread that made the
// environment, never inside the call that caused them, as the runtime's do.
void bind_ui_thread();
DWORD ui_thread();
void post(std::function<void()> work);
UINT_PTR after(unsigned milliseconds, std::function<void()> work);
void cancel(UINT_PTR timer);

// --- COM -------------------------------------------------------------------
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : p_(p) { if (p_) p_->AddRef(); }
    Ref(const Ref& other) : Ref(other.p_) {}
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) { std::swap(p_, other.p_); return *this; }
    ~Ref() { if (p_) p_->Release(); }
    // Takes over a reference the caller already holds (a new object's first).
    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives a new reference to an out parameter of the interface's type.
    template <class Interface>
    HRESULT give(Interface** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }

private:
    T* p_ = nullptr;
};

void record_missing_interface(const char* object, int view, REFIID iid);

// Reference counting and QueryInterface for an object whose interfaces form
// one chain (Controller3 : Controller2 : Controller): every IID of the chain
// answers the same pointer; any other is logged as missing.
template <class Top, const IID&... Iids>
class Object : public Top {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || ((iid == Iids) || ...)) {
            *out = static_cast<Top*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        record_missing_interface(object_name(), view_id(), iid);
        return E_NOINTERFACE;
    }

protected:
    virtual ~Object() = default;
    virtual const char* object_name() const = 0;
    virtual int view_id() const { return 0; }
    HRESULT missing(const char* call) const { return not_implemented(object_name(), view_id(), call); }

private:
    std::atomic<ULONG> refs_{1};
};

// A method the double leaves out: logged, E_NOTIMPL.
#define FAKE_MISSING(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return missing(#name); }

// The handlers registered for one event, called in registration order.
template <class Handler>
class Handlers {
public:
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_POINTER;
        token->value = ++next_token_;
        list_.emplace_back(token->value, Ref<Handler>(handler));
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token) {
        std::erase_if(list_, [&](const auto& entry) { return entry.first == token.value; });
        return S_OK;
    }
    // A handler may remove itself or others while it runs.
    template <class Sender, class Args>
    void raise(Sender* sender, Args* args) {
        const auto snapshot = list_;
        for (const auto& [token, handler] : snapshot) handler->Invoke(sender, args);
    }
    bool empty() const { return list_.empty(); }
    void clear() { list_.clear(); }

private:
    static inline INT64 next_token_ = 0;
    std::vector<std::pair<INT64, Ref<Handler>>> list_;
};

}  // namespace fake_webview2
