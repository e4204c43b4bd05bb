#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <string_view>

#include "platform/embedded_assets.hpp"
#include "platform/gtk/g_handles.hpp"
#include "platform/page_policy.hpp"

namespace quillpad::platform::gtk {
namespace {

std::string_view asset_name_of(const char* request_path) {
    std::string_view path = request_path ? request_path : "";
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path.empty() ? std::string_view("index.html") : path;
}

void fail_request(WebKitURISchemeRequest* request, std::string_view name) {
    const ErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page asset: %.*s",
                                     static_cast<int>(name.size()), name.data()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
    const std::string_view name = asset_name_of(webkit_uri_scheme_request_get_path(request));
    const EmbeddedAsset* asset = find_embedded_asset(name);
    if (!asset) {
        fail_request(request, name);
        return;
    }
    const Ref<GInputStream> stream(
        g_memory_input_stream_new_from_data(asset->data, asset->size, nullptr));
    const Ref<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->size)));
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    static const std::string policy = content_security_policy(kAppOrigin);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

std::string page_address(const std::string& relative_url) {
    std::string_view relative = relative_url;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return std::string(kAppOrigin) + "/" + std::string(relative);
}

bool is_app_address(const char* uri) {
    return uri && g_str_has_prefix(uri, "app://quillpad/");
}

void register_app_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, serve_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace quillpad::platform::gtk
