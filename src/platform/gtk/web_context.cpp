#include "platform/gtk/web_context.hpp"

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/g_handles.hpp"
#include "platform/os/data_folder.hpp"

namespace quillpad::platform::gtk {
namespace {

Ref<WebKitWebsiteDataManager> portable_data_manager() {
    // Portable mode keeps the web data beside the program, not in the profile.
    const auto folder = platform::portable_webview_dir();
    if (!folder) return nullptr;
    const std::string data = (*folder / "data").string();
    const std::string cache = (*folder / "cache").string();
    return Ref<WebKitWebsiteDataManager>(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                     "base-cache-directory", cache.c_str(), nullptr)));
}

}  // namespace

void prepare_web_process_environment() {
    // Every note page runs its own copy of the page code once at start and
    // then mostly waits for typing: the JIT's compiled code and profiles,
    // kept per page, cost about 0.8 MB per note and win no time here. The
    // interpreter alone is also a smaller target. A value the user set stays.
    g_setenv("JSC_useJIT", "false", FALSE);
}

WebKitWebContext* create_web_context() {
    WebKitWebContext* context = nullptr;
    if (const auto manager = portable_data_manager()) {
        context = webkit_web_context_new_with_website_data_manager(manager.get());
    } else {
        context = webkit_web_context_new();
    }
    // All views load the same script and style sheet: with the memory cache
    // on, the web process keeps one parsed copy for every view instead of one
    // per view.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    register_app_scheme(context);
    return context;
}

WebKitSettings* create_view_settings() {
    WebKitSettings* settings = webkit_settings_new();
    // Software rendering keeps all views in one web process without a GPU
    // process per view.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    return settings;
}

}  // namespace quillpad::platform::gtk
