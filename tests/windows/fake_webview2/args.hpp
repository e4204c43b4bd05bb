#pragma once
// The arguments of the events the double raises.
#include "fake.hpp"
#include "http.hpp"

namespace fake_webview2 {

inline HRESULT give_bool(BOOL* out, bool value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

class NavigationStartingArgs final
    : public Object<ICoreWebView2NavigationStartingEventArgs, IID_ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationStartingArgs(std::wstring uri, bool user, UINT64 id) : uri_(std::move(uri)), user_(user), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri, uri_); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return give_bool(user, user_); }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override { return give_bool(redirected, false); }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override {
        return Ref<RequestHeaders>::adopt(new RequestHeaders(HeaderList{})).give(headers);
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return give_bool(cancel, cancel_); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = id_;
        return S_OK;
    }
    bool cancelled() const { return cancel_; }

private:
    const char* object_name() const override { return "navigation_starting_args"; }
    std::wstring uri_;
    bool user_;
    UINT64 id_;
    bool cancel_ = false;
};

class NavigationCompletedArgs final
    : public Object<ICoreWebView2NavigationCompletedEventArgs, IID_ICoreWebView2NavigationCompletedEventArgs> {
public:
    NavigationCompletedArgs(COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id) : status_(status), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        return give_bool(success, status_ == COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = status_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = id_;
        return S_OK;
    }

private:
    const char* object_name() const override { return "navigation_completed_args"; }
    COREWEBVIEW2_WEB_ERROR_STATUS status_;  // UNKNOWN stands for success, as the runtime reports it
    UINT64 id_;
};

// A message from the page: a string message answers TryGetWebMessageAsString,
// any message answers get_WebMessageAsJson.
class MessageArgs final
    : public Object<ICoreWebView2WebMessageReceivedEventArgs, IID_ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::wstring source, json message) : source_(std::move(source)), message_(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return give(source, source_); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
        return give(value, wide(message_.dump()));
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        if (!message_.is_string()) {
            if (value) *value = nullptr;
            return E_INVALIDARG;
        }
        return give(value, wide(message_.get<std::string>()));
    }

private:
    const char* object_name() const override { return "message_args"; }
    std::wstring source_;
    json message_;
};

class NewWindowArgs final
    : public Object<ICoreWebView2NewWindowRequestedEventArgs, IID_ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri, uri_); }
    FAKE_MISSING(put_NewWindow, ICoreWebView2*)
    FAKE_MISSING(get_NewWindow, ICoreWebView2**)
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return give_bool(handled, handled_); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return give_bool(user, true); }
    FAKE_MISSING(GetDeferral, ICoreWebView2Deferral**)
    FAKE_MISSING(get_WindowFeatures, ICoreWebView2WindowFeatures**)
    bool handled() const { return handled_; }

private:
    const char* object_name() const override { return "new_window_args"; }
    std::wstring uri_;
    bool handled_ = false;
};

class ProcessFailedArgs final
    : public Object<ICoreWebView2ProcessFailedEventArgs, IID_ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = kind_;
        return S_OK;
    }

private:
    const char* object_name() const override { return "process_failed_args"; }
    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace fake_webview2
