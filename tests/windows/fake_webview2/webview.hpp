#pragma once
// The web view: navigation through the shell's resource handler, the page's
// messages from the script, and everything the shell posts back, logged.
#include <memory>
#include <set>

#include "args.hpp"
#include "fake.hpp"
#include "script.hpp"

namespace fake_webview2 {

class WebView;

class Settings final : public Object<ICoreWebView2Settings3, IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2,
                                     IID_ICoreWebView2Settings3> {
public:
    explicit Settings(int view) : view_(view) {}
#define FAKE_BOOL_SETTING(name)                                                                                 \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { return give_bool(value, flag(#name)); }       \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { return set_flag(#name, value); }
    FAKE_BOOL_SETTING(IsScriptEnabled)
    FAKE_BOOL_SETTING(IsWebMessageEnabled)
    FAKE_BOOL_SETTING(AreDefaultScriptDialogsEnabled)
    FAKE_BOOL_SETTING(IsStatusBarEnabled)
    FAKE_BOOL_SETTING(AreDevToolsEnabled)
    FAKE_BOOL_SETTING(AreDefaultContextMenusEnabled)
    FAKE_BOOL_SETTING(AreHostObjectsAllowed)
    FAKE_BOOL_SETTING(IsZoomControlEnabled)
    FAKE_BOOL_SETTING(IsBuiltInErrorPageEnabled)
    FAKE_BOOL_SETTING(AreBrowserAcceleratorKeysEnabled)
#undef FAKE_BOOL_SETTING
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override { return give(value, user_agent_); }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
    // Every flag starts on, as in the runtime.
    bool flag(const std::string& name) const { return !off_.contains(name); }

private:
    const char* object_name() const override { return "settings"; }
    int view_id() const override { return view_; }
    HRESULT set_flag(const char* name, BOOL value);
    int view_;
    json off_ = json::object();
    std::wstring user_agent_ = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) QuillpadFakeWebView2";
};

class Player;

class WebView final : public Object<ICoreWebView2, IID_ICoreWebView2> {
public:
    // `browser` numbers the environment (its browser process) the view belongs to.
    WebView(int view, int browser);
    ~WebView() override;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return give(uri, source_); }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    FAKE_MISSING(NavigateToString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
        return navigation_starting_.remove(token);
    }
    FAKE_MISSING(add_ContentLoading, ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_ContentLoading, EventRegistrationToken)
    FAKE_MISSING(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_SourceChanged, EventRegistrationToken)
    FAKE_MISSING(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_HistoryChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                      EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
        return navigation_completed_.remove(token);
    }
    FAKE_MISSING(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_FrameNavigationStarting, EventRegistrationToken)
    FAKE_MISSING(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_FrameNavigationCompleted, EventRegistrationToken)
    FAKE_MISSING(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_ScriptDialogOpening, EventRegistrationToken)
    FAKE_MISSING(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_PermissionRequested, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
        return process_failed_.remove(token);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    FAKE_MISSING(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    FAKE_MISSING(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                 ICoreWebView2CapturePreviewCompletedHandler*)
    FAKE_MISSING(Reload)
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override;
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
        return web_message_.remove(token);
    }
    FAKE_MISSING(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    FAKE_MISSING(get_BrowserProcessId, UINT32*)
    FAKE_MISSING(get_CanGoBack, BOOL*)
    FAKE_MISSING(get_CanGoForward, BOOL*)
    FAKE_MISSING(GoBack)
    FAKE_MISSING(GoForward)
    FAKE_MISSING(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
    FAKE_MISSING(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
        return new_window_.remove(token);
    }
    FAKE_MISSING(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_DocumentTitleChanged, EventRegistrationToken)
    FAKE_MISSING(get_DocumentTitle, LPWSTR*)
    FAKE_MISSING(AddHostObjectToScript, LPCWSTR, VARIANT*)
    FAKE_MISSING(RemoveHostObjectFromScript, LPCWSTR)
    FAKE_MISSING(OpenDevToolsWindow)
    FAKE_MISSING(add_ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                 EventRegistrationToken*)
    FAKE_MISSING(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    FAKE_MISSING(get_ContainsFullScreenElement, BOOL*)
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                       EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
        return resource_requested_.remove(token);
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    FAKE_MISSING(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_WindowCloseRequested, EventRegistrationToken)

    // --- for the controller and the script player ---------------------------
    int id() const { return id_; }
    const PageScript* page() const { return page_; }
    void close();
    bool closed() const { return closed_; }
    // After the browser process ended, as the runtime's objects are then.
    bool browser_gone() const { return browser_gone_; }
    // The page side: a message posted by the page, a navigation or a window it starts.
    void page_posts(const json& message, const std::wstring& source);
    void page_navigates(const std::wstring& uri, bool user);
    void page_opens_window(const std::wstring& uri);
    void process_fails(const std::string& which);
    void pressed(int x, int y);
    void pointer_entered();
    // The window that shows the page, repainted when another page loads.
    void set_surface(HWND surface) { surface_ = surface; }
    const std::vector<json>& host_messages() const { return host_messages_; }

private:
    const char* object_name() const override { return "webview"; }
    int view_id() const override { return id_; }
    // S_OK when the call may go on, else what the runtime answers.
    HRESULT refusal(const char* call) const;
    void stop_players();
    // `done` gets whether the shell answered, and the body it gave.
    using Fetched = std::function<void(bool, const std::string&)>;
    void fetch(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, Fetched done);
    void fetch_in_turn(std::shared_ptr<std::vector<std::wstring>> uris, size_t at, std::function<void()> done);
    void document_loaded(UINT64 navigation, const std::string& document);
    void complete_navigation(UINT64 navigation, COREWEBVIEW2_WEB_ERROR_STATUS status);
    void host_posted(const char* call, json message);
    void report_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind, const std::string& which);
    void play(const json& steps);

    int id_;
    int browser_;
    Ref<Settings> settings_;
    std::wstring source_ = L"about:blank";
    UINT64 navigations_ = 0;
    const PageScript* page_ = nullptr;
    bool closed_ = false;
    bool browser_gone_ = false;
    // Between a navigation's start and its document, the runtime drops what the shell posts.
    bool document_ready_ = false;
    HWND surface_ = nullptr;
    std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters_;
    std::vector<std::wstring> document_scripts_;
    std::vector<json> host_messages_;
    std::vector<std::shared_ptr<Player>> players_;
    Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
    Handlers<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> web_message_;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resource_requested_;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
    Handlers<ICoreWebView2ProcessFailedEventHandler> process_failed_;
};

// Plays one list of script steps for a view.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(WebView* view, json steps);
    ~Player();
    void start() { next(); }
    // A message the shell posted to the page.
    void offer(const json& message);

private:
    void next();
    void run_step(const json& step);
    bool wait_satisfied();
    std::function<void()> resume();
    Ref<WebView> view_;
    json steps_;
    size_t at_ = 0;
    std::set<size_t> used_;  // the shell's messages that earlier waits took
    json waiting_;
    UINT_PTR timer_ = 0;
    bool stopped_ = false;
};

}  // namespace fake_webview2
