#include "platform/win32/asset_server.hpp"

#include <shlwapi.h>

#include "platform/os/win32/wide.hpp"
#include "platform/page_policy.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/win32/shell_state.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr std::wstring_view kAppPrefix = L"https://quillpad.assets/";

std::wstring found_headers(const EmbeddedAsset& asset) {
    static const std::wstring policy = widen(content_security_policy(kAppOrigin));
    return L"Content-Type: " + widen(asset.mime_type) + L"\r\nContent-Security-Policy: " + policy +
           L"\r\nCache-Control: no-cache";
}

ComPtr<IStream> stream_of(const AssetResponse& answer) {
    if (!answer.data) return {};
    return ComPtr<IStream>::adopt(SHCreateMemStream(answer.data, static_cast<UINT>(answer.size)));
}

void answer_request(ShellWindow& w, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoString uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put()))) return;
    const AssetResponse answer = respond_to(uri.text());
    const ComPtr<IStream> content = stream_of(answer);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (FAILED(w.shell->environment->CreateWebResourceResponse(content.get(), answer.status,
                                                                answer.reason.c_str(),
                                                                answer.headers.c_str(), response.put())))
        return;
    args->put_Response(response.get());
}

}  // namespace

std::string page_address(const std::string& relative_url) {
    std::string_view relative = relative_url;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return std::string(kAppOrigin) + "/" + std::string(relative);
}

bool is_app_address(std::wstring_view uri) { return uri.starts_with(kAppPrefix); }

std::string asset_name_of(std::wstring_view uri) {
    if (!is_app_address(uri)) return {};
    std::wstring_view path = uri.substr(kAppPrefix.size());
    path = path.substr(0, path.find_first_of(L"?#"));
    while (!path.empty() && path.front() == L'/') path.remove_prefix(1);
    return path.empty() ? std::string("index.html") : narrow(path);
}

AssetResponse respond_to(std::wstring_view uri) {
    const std::string name = asset_name_of(uri);
    const EmbeddedAsset* asset = name.empty() ? nullptr : find_embedded_asset(name);
    if (!asset) return {404, L"Not Found", L"Content-Type: text/plain; charset=utf-8", nullptr, 0};
    return {200, L"OK", found_headers(*asset), asset->data, asset->size};
}

void serve_assets(ShellWindow& w) {
    const std::wstring filter = widen(kAppOrigin) + L"/*";
    w.view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EventRegistrationToken token{};
    w.view->add_WebResourceRequested(
        ResourceRequested::make(IID_ICoreWebView2WebResourceRequestedEventHandler,
                                [&w](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                                    answer_request(w, args);
                                })
            .get(),
        &token);
}

}  // namespace quillpad::platform::win32
