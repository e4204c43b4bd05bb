#include "http.hpp"

#include <algorithm>
#include <cwctype>

namespace fake_webview2 {
namespace {

bool same_name(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
}

std::wstring trimmed(std::wstring_view text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    return std::wstring(text.substr(first, text.find_last_not_of(L" \t") - first + 1));
}

HeaderList named(const HeaderList& headers, LPCWSTR name) {
    HeaderList out;
    for (const auto& header : headers)
        if (name && same_name(header.first, name)) out.push_back(header);
    return out;
}

HRESULT first_value(const HeaderList& headers, LPCWSTR name, LPWSTR* value) {
    const HeaderList found = named(headers, name);
    if (found.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return give(value, found.front().second);
}

HRESULT iterate(HeaderList headers, ICoreWebView2HttpHeadersCollectionIterator** out) {
    return Ref<HeaderIterator>::adopt(new HeaderIterator(std::move(headers))).give(out);
}

HRESULT contains(const HeaderList& headers, LPCWSTR name, BOOL* value) {
    if (!value) return E_POINTER;
    *value = !named(headers, name).empty();
    return S_OK;
}

// Every byte left in the stream, from where it stands.
std::string read_all(IStream* stream) {
    std::string bytes;
    char chunk[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) bytes.append(chunk, got);
    return bytes;
}

HeaderList headers_of(ICoreWebView2WebResourceResponse* response) {
    HeaderList out;
    Ref<ICoreWebView2HttpResponseHeaders> headers;
    ICoreWebView2HttpResponseHeaders* raw = nullptr;
    if (FAILED(response->get_Headers(&raw)) || !raw) return out;
    headers = Ref<ICoreWebView2HttpResponseHeaders>::adopt(raw);
    ICoreWebView2HttpHeadersCollectionIterator* iterator = nullptr;
    if (FAILED(headers->GetIterator(&iterator)) || !iterator) return out;
    const auto owned = Ref<ICoreWebView2HttpHeadersCollectionIterator>::adopt(iterator);
    BOOL has = FALSE;
    for (owned->get_HasCurrentHeader(&has); has; owned->MoveNext(&has)) {
        LPWSTR name = nullptr, value = nullptr;
        if (SUCCEEDED(owned->GetCurrentHeader(&name, &value))) out.emplace_back(name, value);
        CoTaskMemFree(name);
        CoTaskMemFree(value);
    }
    return out;
}

}  // namespace

HeaderList parse_header_lines(const wchar_t* text) {
    HeaderList out;
    std::wstring_view rest = text ? text : L"";
    while (!rest.empty()) {
        const size_t end = rest.find(L'\n');
        std::wstring_view line = rest.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        const size_t colon = line.find(L':');
        if (colon == std::wstring_view::npos) continue;
        out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return out;
}

// Repeated headers are joined with ", " as HTTP allows.
json headers_json(const HeaderList& headers) {
    json out = json::object();
    for (const auto& [name, value] : headers) {
        std::string key = utf8(name.c_str());
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string text = utf8(value.c_str());
        out[key] = out.contains(key) ? out[key].get<std::string>() + ", " + text : text;
    }
    return out;
}

// --- iterator ----------------------------------------------------------------

HRESULT HeaderIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
    if (at_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    if (const HRESULT hr = give(name, headers_[at_].first); FAILED(hr)) return hr;
    return give(value, headers_[at_].second);
}

HRESULT HeaderIterator::get_HasCurrentHeader(BOOL* has) {
    if (!has) return E_POINTER;
    *has = at_ < headers_.size();
    return S_OK;
}

HRESULT HeaderIterator::MoveNext(BOOL* has) {
    if (at_ < headers_.size()) ++at_;
    return get_HasCurrentHeader(has);
}

// --- request headers -------------------------------------------------------

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) { return first_value(headers_, name, value); }
HRESULT RequestHeaders::GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) {
    return iterate(named(headers_, name), value);
}
HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* value) { return contains(headers_, name, value); }
HRESULT RequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
    if (!name || !value) return E_INVALIDARG;
    RemoveHeader(name);
    headers_.emplace_back(name, value);
    return S_OK;
}
HRESULT RequestHeaders::RemoveHeader(LPCWSTR name) {
    std::erase_if(headers_, [&](const auto& header) { return name && same_name(header.first, name); });
    return S_OK;
}
HRESULT RequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
    return iterate(headers_, value);
}

// --- response headers ------------------------------------------------------

HRESULT ResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) {
    if (!name || !value) return E_INVALIDARG;
    headers_.emplace_back(name, value);
    return S_OK;
}
HRESULT ResponseHeaders::Contains(LPCWSTR name, BOOL* value) { return contains(headers_, name, value); }
HRESULT ResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) { return first_value(headers_, name, value); }
HRESULT ResponseHeaders::GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) {
    return iterate(named(headers_, name), value);
}
HRESULT ResponseHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
    return iterate(headers_, value);
}

// --- request -------------------------------------------------------------------

Request::Request(std::wstring uri)
    : uri_(std::move(uri)),
      headers_(Ref<RequestHeaders>::adopt(new RequestHeaders(HeaderList{{L"Accept", L"*/*"}}))) {}

HRESULT Request::put_Uri(LPCWSTR uri) {
    if (!uri) return E_INVALIDARG;
    uri_ = uri;
    return S_OK;
}

HRESULT Request::get_Content(IStream** content) {
    if (!content) return E_POINTER;
    *content = nullptr;  // a GET has no body
    return S_OK;
}

// --- response ------------------------------------------------------------------

Response::Response(IStream* content, int status, std::wstring reason, HeaderList headers)
    : content_(content), status_(status), reason_(std::move(reason)),
      headers_(Ref<ResponseHeaders>::adopt(new ResponseHeaders(std::move(headers)))) {}

HRESULT Response::put_Content(IStream* content) {
    content_ = Ref<IStream>(content);
    return S_OK;
}

HRESULT Response::get_Headers(ICoreWebView2HttpResponseHeaders** headers) { return headers_.give(headers); }

HRESULT Response::get_StatusCode(int* status) {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
}

HRESULT Response::put_StatusCode(int status) {
    status_ = status;
    return S_OK;
}

HRESULT Response::put_ReasonPhrase(LPCWSTR reason) {
    reason_ = reason ? reason : L"";
    return S_OK;
}

// --- deferral and arguments ------------------------------------------------------

HRESULT Deferral::Complete() {
    if (!done_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);  // completed twice
    const auto done = std::move(done_);
    done_ = nullptr;
    done();
    return S_OK;
}

ResourceRequestedArgs::ResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
    : request_(Ref<Request>::adopt(new Request(std::move(uri)))), context_(context) {}

HRESULT ResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
    response_ = Ref<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
}

HRESULT ResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
    ++open_deferrals_;
    Ref<ResourceRequestedArgs> self(this);
    return Ref<Deferral>::adopt(new Deferral([self] {
               --self->open_deferrals_;
               self->settle();
           }))
        .give(deferral);
}

HRESULT ResourceRequestedArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
    if (!context) return E_POINTER;
    *context = context_;
    return S_OK;
}

void ResourceRequestedArgs::when_answered(std::function<void()> done) {
    done_ = std::move(done);
    handlers_done_ = true;
    settle();
}

void ResourceRequestedArgs::settle() {
    if (!handlers_done_ || open_deferrals_ > 0 || !done_) return;
    const auto done = std::move(done_);
    done_ = nullptr;
    done();
}

json ResourceRequestedArgs::outcome(std::string* whole) const {
    if (!response_) return {{"response", nullptr}};
    int status = 0;
    response_->get_StatusCode(&status);
    LPWSTR reason = nullptr;
    response_->get_ReasonPhrase(&reason);
    json out = {{"status", status}, {"reason", utf8(reason)}, {"headers", headers_json(headers_of(response_.get()))}};
    CoTaskMemFree(reason);
    IStream* content = nullptr;
    if (SUCCEEDED(response_->get_Content(&content)) && content) {
        const std::string body = read_all(content);
        content->Release();
        out["bytes"] = body.size();
        out["body_start"] = body.substr(0, 120);
        if (whole) *whole = body;
    } else {
        out["bytes"] = nullptr;
    }
    return out;
}

}  // namespace fake_webview2
