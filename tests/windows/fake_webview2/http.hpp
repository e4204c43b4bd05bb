#pragma once
// Request and response objects of the web resource event: headers, the
// request, the response the shell makes, and the event's arguments.
#include <memory>

#include "fake.hpp"

namespace fake_webview2 {

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// "Name: value" lines (CR LF or LF between them), as CreateWebResourceResponse takes them.
HeaderList parse_header_lines(const wchar_t* text);
json headers_json(const HeaderList& headers);

class HeaderIterator final : public Object<ICoreWebView2HttpHeadersCollectionIterator,
                                           IID_ICoreWebView2HttpHeadersCollectionIterator> {
public:
    explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override;
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override;

private:
    const char* object_name() const override { return "header_iterator"; }
    HeaderList headers_;
    size_t at_ = 0;
};

class RequestHeaders final : public Object<ICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
public:
    explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) override;
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) override;

private:
    const char* object_name() const override { return "request_headers"; }
    HeaderList headers_;
};

class ResponseHeaders final : public Object<ICoreWebView2HttpResponseHeaders, IID_ICoreWebView2HttpResponseHeaders> {
public:
    explicit ResponseHeaders(HeaderList headers) : headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) override;
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) override;
    const HeaderList& list() const { return headers_; }

private:
    const char* object_name() const override { return "response_headers"; }
    HeaderList headers_;
};

class Request final : public Object<ICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
public:
    explicit Request(std::wstring uri);
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri, uri_); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return give(method, L"GET"); }
    FAKE_MISSING(put_Method, LPCWSTR)
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
    FAKE_MISSING(put_Content, IStream*)
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
        return headers_.give(headers);
    }

private:
    const char* object_name() const override { return "request"; }
    std::wstring uri_;
    Ref<RequestHeaders> headers_;
};

class Response final : public Object<ICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
public:
    Response(IStream* content, int status, std::wstring reason, HeaderList headers);
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override { return content_.give(content); }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
    HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override;
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override { return give(reason, reason_); }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override;
private:
    const char* object_name() const override { return "response"; }
    Ref<IStream> content_;
    int status_;
    std::wstring reason_;
    Ref<ResponseHeaders> headers_;
};

class Deferral final : public Object<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
    explicit Deferral(std::function<void()> done) : done_(std::move(done)) {}
    HRESULT STDMETHODCALLTYPE Complete() override;

private:
    const char* object_name() const override { return "deferral"; }
    std::function<void()> done_;
};

class ResourceRequestedArgs final
    : public Object<ICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        return request_.give(request);
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        return response_.give(response);
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;

    // Calls `done` once the handlers have returned and every deferral is complete.
    void when_answered(std::function<void()> done);
    // The response as the shell left it (null: none set); `body` gets its bytes.
    json outcome(std::string* body = nullptr) const;

private:
    const char* object_name() const override { return "resource_args"; }
    void settle();
    Ref<Request> request_;
    Ref<ICoreWebView2WebResourceResponse> response_;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
    int open_deferrals_ = 0;
    bool handlers_done_ = false;
    std::function<void()> done_;
};

}  // namespace fake_webview2
