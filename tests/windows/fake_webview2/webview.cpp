#include "webview.hpp"

#include <algorithm>
#include <regex>

namespace fake_webview2 {
namespace {

std::wstring origin_of(const std::wstring& uri) {
    const size_t scheme = uri.find(L"://");
    if (scheme == std::wstring::npos) return {};
    return uri.substr(0, uri.find(L'/', scheme + 3));
}

// A reference from the page as a browser reads it: a whole address, a path
// on the page's origin, or a name beside the page.
std::wstring resolve(const std::wstring& page, const std::string& reference) {
    if (reference.find("://") != std::string::npos) return wide(reference);
    if (reference.starts_with("/")) return origin_of(page) + wide(reference);
    const std::wstring folder = page.substr(0, page.find_first_of(L"?#"));
    return folder.substr(0, folder.rfind(L'/') + 1) + wide(reference);
}

// The src of every <script> and the href of every <link> in a document.
std::vector<std::string> linked_resources(const std::string& document) {
    static const std::regex tag(R"re(<(script|link)\b[^>]*?\s(src|href)\s*=\s*"([^"]+)")re", std::regex::icase);
    std::vector<std::string> found;
    for (auto match = std::sregex_iterator(document.begin(), document.end(), tag); match != std::sregex_iterator();
         ++match)
        found.push_back((*match)[3]);
    return found;
}

COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_for(std::wstring_view uri) {
    uri = uri.substr(0, uri.find_first_of(L"?#"));
    if (uri.ends_with(L".js")) return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
    if (uri.ends_with(L".css")) return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET;
    if (uri.ends_with(L".png") || uri.ends_with(L".svg")) return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    if (uri.ends_with(L".woff2") || uri.ends_with(L".woff")) return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT;
    return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
}

const char* context_name(COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    switch (context) {
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL: return "all";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT: return "document";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET: return "stylesheet";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE: return "image";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT: return "font";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT: return "script";
        case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH: return "fetch";
        default: return "other";
    }
}

// Every member of `want` is in `have` with the same value (nested objects alike).
bool holds(const json& have, const json& want) {
    if (!want.is_object()) return have == want;
    if (!have.is_object()) return false;
    return std::ranges::all_of(want.items(), [&](const auto& item) {
        return have.contains(item.key()) && holds(have[item.key()], item.value());
    });
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The page's own values in a script's texts: {{route}} is the address's
// fragment (note/<id>), {{id}} its last part, as the page reads them.
json fill_in(json value, const std::string& route) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        replace_all(text, "{{route}}", route);
        replace_all(text, "{{id}}", route.substr(route.rfind('/') + 1));
        return text;
    }
    if (value.is_structured())
        for (auto& item : value) item = fill_in(item, route);
    return value;
}

std::string route_of(const std::wstring& uri) {
    const size_t hash = uri.find(L'#');
    return hash == std::wstring::npos ? std::string() : utf8(uri.substr(hash + 1).c_str());
}

// Every web view of this process: a browser that ends takes all of them.
std::vector<WebView*>& live_views() {
    static std::vector<WebView*> views;
    return views;
}

json view_line(int view, const char* key, const char* what) { return {{"view", view}, {key, what}}; }

}  // namespace

// --- settings ------------------------------------------------------------------

HRESULT Settings::set_flag(const char* name, BOOL value) {
    record({{"object", "settings"}, {"view", view_}, {"call", std::string("put_") + name}, {"value", value != 0}});
    if (value)
        off_.erase(name);
    else
        off_[name] = true;
    return S_OK;
}

HRESULT Settings::put_UserAgent(LPCWSTR value) {
    record({{"object", "settings"}, {"view", view_}, {"call", "put_UserAgent"}, {"value", utf8(value)}});
    user_agent_ = value ? value : L"";
    return S_OK;
}

// --- the web view: calls of the shell --------------------------------------

WebView::WebView(int view, int browser) : id_(view), browser_(browser), settings_(Ref<Settings>::adopt(new Settings(view))) {
    live_views().push_back(this);
}

WebView::~WebView() { std::erase(live_views(), this); }

HRESULT WebView::refusal(const char* call) const {
    if (refuse_wrong_thread(object_name(), id_, call)) return RPC_E_WRONG_THREAD;
    if (closed_) {
        record({{"object", object_name()}, {"view", id_}, {"call", call}, {"after_close", true}});
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (browser_gone_) {
        record({{"object", object_name()}, {"view", id_}, {"call", call}, {"after_browser_exit", true}});
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return S_OK;
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
    if (!settings) return E_POINTER;
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
}

HRESULT WebView::Navigate(LPCWSTR uri) {
    if (const HRESULT hr = refusal("Navigate"); FAILED(hr)) return hr;
    if (!uri) return E_INVALIDARG;
    record({{"object", "webview"}, {"view", id_}, {"call", "Navigate"}, {"uri", utf8(uri)}});
    Ref<WebView> self(this);
    post([self, target = std::wstring(uri)] { self->page_navigates(target, false); });
    return S_OK;
}

#define FAKE_ADD_HANDLER(event, list)                                                                  \
    HRESULT WebView::add_##event(ICoreWebView2##event##EventHandler* handler, EventRegistrationToken* token) { \
        record({{"object", "webview"}, {"view", id_}, {"call", "add_" #event}});                       \
        return list.add(handler, token);                                                               \
    }
FAKE_ADD_HANDLER(NavigationStarting, navigation_starting_)
FAKE_ADD_HANDLER(NavigationCompleted, navigation_completed_)
FAKE_ADD_HANDLER(ProcessFailed, process_failed_)
FAKE_ADD_HANDLER(WebMessageReceived, web_message_)
FAKE_ADD_HANDLER(NewWindowRequested, new_window_)
FAKE_ADD_HANDLER(WebResourceRequested, resource_requested_)
#undef FAKE_ADD_HANDLER

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    if (const HRESULT hr = refusal("AddScriptToExecuteOnDocumentCreated"); FAILED(hr)) return hr;
    if (!script) return E_INVALIDARG;
    record({{"object", "webview"}, {"view", id_}, {"call", "AddScriptToExecuteOnDocumentCreated"},
            {"script", utf8(script)}});
    document_scripts_.emplace_back(script);
    if (handler) {
        Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> done(handler);
        post([done, id = std::to_wstring(document_scripts_.size())] { done->Invoke(S_OK, id.c_str()); });
    }
    return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    if (const HRESULT hr = refusal("ExecuteScript"); FAILED(hr)) return hr;
    if (!script) return E_INVALIDARG;
    record({{"object", "webview"}, {"view", id_}, {"call", "ExecuteScript"}, {"script", utf8(script)}});
    if (handler) {
        Ref<ICoreWebView2ExecuteScriptCompletedHandler> done(handler);
        post([done] { done->Invoke(S_OK, L"null"); });
    }
    return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR message) {
    if (const HRESULT hr = refusal("PostWebMessageAsJson"); FAILED(hr)) return hr;
    const std::string text = utf8(message);
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        record({{"object", "webview"}, {"view", id_}, {"call", "PostWebMessageAsJson"}, {"invalid_json", text}});
        return E_INVALIDARG;
    }
    host_posted("PostWebMessageAsJson", std::move(parsed));
    return S_OK;
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR message) {
    if (const HRESULT hr = refusal("PostWebMessageAsString"); FAILED(hr)) return hr;
    host_posted("PostWebMessageAsString", utf8(message));
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    if (const HRESULT hr = refusal("AddWebResourceRequestedFilter"); FAILED(hr)) return hr;
    if (!uri) return E_INVALIDARG;
    record({{"object", "webview"}, {"view", id_}, {"call", "AddWebResourceRequestedFilter"}, {"uri", utf8(uri)},
            {"context", context_name(context)}});
    filters_.emplace_back(uri, context);
    return S_OK;
}

HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    if (!uri) return E_INVALIDARG;
    record({{"object", "webview"}, {"view", id_}, {"call", "RemoveWebResourceRequestedFilter"}, {"uri", utf8(uri)},
            {"context", context_name(context)}});
    const auto removed = std::erase(filters_, std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(uri, context));
    return removed ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// --- the web view: what the page does --------------------------------------

void WebView::page_navigates(const std::wstring& uri, bool user) {
    if (closed_) return;
    const UINT64 navigation = ++navigations_;
    const auto args = Ref<NavigationStartingArgs>::adopt(new NavigationStartingArgs(uri, user, navigation));
    navigation_starting_.raise(this, args.get());
    record({{"view", id_}, {"event", "NavigationStarting"}, {"uri", utf8(uri.c_str())}, {"user", user},
            {"cancelled", args->cancelled()}});
    if (args->cancelled()) return complete_navigation(navigation, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    stop_players();  // a new document ends the old one's script
    document_ready_ = false;
    source_ = uri;
    page_ = page_for(utf8(uri.c_str()));
    if (surface_) InvalidateRect(surface_, nullptr, TRUE);
    Ref<WebView> self(this);
    // Browsers never send the fragment: the request is for the address without it.
    fetch(uri.substr(0, uri.find(L'#')), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [self, navigation](bool answered, const std::string& body) {
        if (answered) return self->document_loaded(navigation, body);
        // Nothing answered it: the runtime would go to the network, which tests never have.
        self->complete_navigation(navigation, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
    });
}

void WebView::fetch(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                    Fetched done) {
    json line = {{"view", id_}, {"event", "WebResourceRequested"}, {"uri", utf8(uri.c_str())},
                 {"context", context_name(context)}};
    const bool filtered = std::ranges::any_of(filters_, [&](const auto& filter) {
        return (filter.second == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.second == context) &&
               wildcard_match(filter.first, uri);
    });
    if (!filtered || resource_requested_.empty()) {
        line["network"] = true;
        record(line);
        return post([done] { done(false, {}); });
    }
    const auto args = Ref<ResourceRequestedArgs>::adopt(new ResourceRequestedArgs(uri, context));
    resource_requested_.raise(this, args.get());
    args->when_answered([args, line, done]() mutable {
        auto body = std::make_shared<std::string>();
        const json outcome = args->outcome(body.get());
        const bool answered = !outcome.contains("response");  // only an absent response names it
        line.update(outcome);
        if (!answered) line["network"] = true;
        record(line);
        // Never inside the shell's own call (a deferral's Complete).
        post([done, answered, body] { done(answered, *body); });
    });
}

void WebView::fetch_in_turn(std::shared_ptr<std::vector<std::wstring>> uris, size_t at, std::function<void()> done) {
    if (at >= uris->size()) return done();
    Ref<WebView> self(this);
    const std::wstring uri = (*uris)[at];
    fetch(uri, context_for(uri), [self, uris, at, done](bool, const std::string&) {
        self->fetch_in_turn(uris, at + 1, done);
    });
}

void WebView::document_loaded(UINT64 navigation, const std::string& document) {
    record({{"view", id_}, {"event", "DocumentCreated"}, {"scripts", document_scripts_.size()}});
    // What a browser loads next: the document's scripts and style sheets, then the script's own list.
    auto uris = std::make_shared<std::vector<std::wstring>>();
    for (const std::string& reference : linked_resources(document)) uris->push_back(resolve(source_, reference));
    if (page_)
        for (const std::string& reference : page_->fetch) uris->push_back(resolve(source_, reference));
    Ref<WebView> self(this);
    fetch_in_turn(uris, 0, [self, navigation] {
        self->document_ready_ = true;
        self->complete_navigation(navigation, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
        if (self->page_) self->play(self->page_->steps);
    });
}

void WebView::complete_navigation(UINT64 navigation, COREWEBVIEW2_WEB_ERROR_STATUS status) {
    if (closed_) return;
    const auto args = Ref<NavigationCompletedArgs>::adopt(new NavigationCompletedArgs(status, navigation));
    record({{"view", id_}, {"event", "NavigationCompleted"}, {"success", status == COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN},
            {"error_status", static_cast<int>(status)}});
    navigation_completed_.raise(this, args.get());
}

void WebView::page_posts(const json& message, const std::wstring& source) {
    if (closed_) return;
    json line = {{"view", id_}, {"event", "WebMessageReceived"}, {"message", message},
                 {"source", utf8(source.c_str())}};
    if (!settings_->flag("IsWebMessageEnabled")) {
        line["dropped"] = "web messages are off";
        return record(line);
    }
    record(line);
    const auto args = Ref<MessageArgs>::adopt(new MessageArgs(source, message));
    web_message_.raise(this, args.get());
}

void WebView::page_opens_window(const std::wstring& uri) {
    const auto args = Ref<NewWindowArgs>::adopt(new NewWindowArgs(uri));
    new_window_.raise(this, args.get());
    // Unhandled, the runtime would open a browser window of its own.
    record({{"view", id_}, {"event", "NewWindowRequested"}, {"uri", utf8(uri.c_str())},
            {"handled", args->handled()}});
}

// A page's process takes its own view; the browser's takes every view of its
// environment, each told so, and leaves them dead.
void WebView::process_fails(const std::string& which) {
    if (which != "browser") return report_failure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, which);
    std::vector<Ref<WebView>> all;
    for (WebView* view : live_views())
        if (view->browser_ == browser_ && !view->closed_ && !view->browser_gone_) all.emplace_back(view);
    for (const auto& view : all) view->browser_gone_ = true;
    for (const auto& view : all) view->report_failure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, which);
}

void WebView::report_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind, const std::string& which) {
    record({{"view", id_}, {"event", "ProcessFailed"}, {"kind", which}});
    const auto args = Ref<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind));
    process_failed_.raise(this, args.get());
}

void WebView::pressed(int x, int y) {
    record({{"view", id_}, {"event", "press"}, {"x", x}, {"y", y}});
    if (page_ && !page_->on_press.empty()) play(page_->on_press);
}

void WebView::pointer_entered() {
    record(view_line(id_, "event", "pointer_enter"));
    if (page_ && !page_->on_enter.empty()) play(page_->on_enter);
}

void WebView::host_posted(const char* call, json message) {
    json line = {{"object", "webview"}, {"view", id_}, {"call", call}, {"message", message}};
    if (!document_ready_) line["before_document"] = true;  // a real runtime would not deliver it
    record(std::move(line));
    host_messages_.push_back(std::move(message));
    const auto players = players_;
    for (const auto& player : players) player->offer(host_messages_.back());
}

void WebView::play(const json& steps) {
    auto player = std::make_shared<Player>(this, fill_in(steps, route_of(source_)));
    players_.push_back(player);
    player->start();
}

// Players may be running the very step that ends them: they go once the
// current message is handled.
void WebView::stop_players() {
    auto ended = std::make_shared<std::vector<std::shared_ptr<Player>>>(std::move(players_));
    players_.clear();
    post([ended] {});
}

void WebView::close() {
    record(view_line(id_, "event", "closed"));
    closed_ = true;
    stop_players();
    // As the runtime does, handlers are let go, which breaks the shell's cycles.
    navigation_starting_.clear();
    navigation_completed_.clear();
    web_message_.clear();
    resource_requested_.clear();
    new_window_.clear();
    process_failed_.clear();
}

// --- the script player -----------------------------------------------------------

Player::Player(WebView* view, json steps) : view_(view), steps_(std::move(steps)) {}

Player::~Player() {
    if (timer_) cancel(timer_);
}

std::function<void()> Player::resume() {
    return [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->timer_ = 0;
            self->next();
        }
    };
}

// A step marked "once" plays the first time only, in this process: a page
// that crashes once, and not again when it is loaded anew.
namespace {

bool played_before(const json& step) {
    static std::set<std::string> played;
    return step.value("once", false) && !played.insert(step.dump()).second;
}

}  // namespace

void Player::next() {
    while (!stopped_ && at_ < steps_.size() && !view_->closed()) {
        const json step = steps_[at_++];
        if (played_before(step)) continue;
        record({{"view", view_->id()}, {"script", "step"}, {"step", step}});
        if (step.contains("sleep_ms")) {
            timer_ = after(step["sleep_ms"].get<unsigned>(), resume());
            return;
        }
        if (step.contains("wait")) {
            waiting_ = step["wait"];
            if (wait_satisfied()) continue;
            timer_ = after(step.value("timeout_ms", 10000u), [weak = weak_from_this()] {
                const auto self = weak.lock();
                if (!self) return;
                record({{"view", self->view_->id()}, {"script", "wait_timeout"}, {"wait", self->waiting_}});
                self->timer_ = 0;
                self->stopped_ = true;
            });
            return;
        }
        run_step(step);
    }
    if (!stopped_ && at_ == steps_.size()) {
        stopped_ = true;
        record({{"view", view_->id()}, {"script", "done"}});
    }
}

void Player::run_step(const json& step) {
    // A message comes from the page's own address unless the step names another.
    std::wstring origin = wide(step.value("source", ""));
    if (origin.empty()) {
        LPWSTR current = nullptr;
        if (SUCCEEDED(view_->get_Source(&current))) origin = current;
        CoTaskMemFree(current);
    }
    if (step.contains("call")) {
        json call = step["call"];
        if (call.contains("body") && !call["body"].is_string()) call["body"] = call["body"].dump();
        view_->page_posts(call.dump(), origin);
    } else if (step.contains("post")) {
        view_->page_posts(step["post"], origin);
    } else if (step.contains("post_json")) {
        view_->page_posts(step["post_json"], origin);
    } else if (step.contains("navigate")) {
        Ref<WebView> view = view_;
        post([view, uri = wide(step["navigate"].get<std::string>())] { view->page_navigates(uri, true); });
    } else if (step.contains("new_window")) {
        view_->page_opens_window(wide(step["new_window"].get<std::string>()));
    } else if (step.contains("process_failed")) {
        view_->process_fails(step["process_failed"].get<std::string>());
    } else {
        record({{"view", view_->id()}, {"script", "unknown_step"}, {"step", step}});
    }
}

bool Player::wait_satisfied() {
    const auto& messages = view_->host_messages();
    for (size_t i = 0; i < messages.size(); ++i) {
        if (used_.contains(i) || !holds(messages[i], waiting_)) continue;
        used_.insert(i);
        record({{"view", view_->id()}, {"script", "waited"}, {"message", messages[i]}});
        waiting_ = nullptr;
        return true;
    }
    return false;
}

void Player::offer(const json&) {
    if (stopped_ || waiting_.is_null() || !timer_) return;
    if (!wait_satisfied()) return;
    cancel(timer_);
    timer_ = 0;
    post(resume());
}

}  // namespace fake_webview2
