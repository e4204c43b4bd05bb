// The WebView2 test double driven as the shell drives the real runtime: an
// environment, a controller on a window, a page served by the host's
// resource handler, a scripted page message, the host's reply, and the log
// lines the end-to-end tests read.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "WebView2.h"
#include "fake.hpp"
#include "host_handlers.hpp"
#include "temp_folder.hpp"

namespace {

using fake_webview2::Ref;
using nlohmann::json;
using quillpad::testing::TempFolder;

template <class Interface, class Body>
Ref<Interface> handler(Body body) {
    return Ref<Interface>::adopt(quillpad::testing::make_handler<Interface>(std::move(body)));
}

std::wstring taken(LPWSTR text) {
    std::wstring out = text ? text : L"";
    CoTaskMemFree(text);
    return out;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c);
    return out;
}

// Runs the thread's messages until `done` holds or five seconds pass.
bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(2);
    }
    return true;
}

void pump_for(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    pump_until([&] { return std::chrono::steady_clock::now() > deadline; });
}

HRESULT copy_out(LPWSTR* out, const wchar_t* text) {
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((wcslen(text) + 1) * sizeof(wchar_t)));
    wcscpy(*out, text);
    return S_OK;
}

// The host side: options a shell passes to the environment.
class Options final : public ICoreWebView2EnvironmentOptions {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return copy_out(value, L"--disable-features=msSmartScreenProtection");
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(value, L"zh-CN"); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return copy_out(value, L"120.0.0.0");
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_ICoreWebView2EnvironmentOptions ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
};

constexpr const wchar_t* kOrigin = L"https://quillpad.assets/";
const std::string kPage = R"(<!doctype html><html><head><script src="app.js" defer></script></head><body>便签</body></html>)";

// One test's host: a window, the environment and one controller on it,
// with a resource handler serving two files and a message handler.
class FakeWebView2 : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = folder_ / L"calls.jsonl";
        script_ = folder_ / L"page.json";
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_LOG", log_.c_str());
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_SCRIPT", script_.c_str());
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_MISSING", nullptr);
        window_ = CreateWindowExW(0, L"STATIC", L"便签 host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    void TearDown() override {
        if (controller_) controller_->Close();
        DestroyWindow(window_);
    }

    void write_script(const json& script) { std::ofstream(script_) << script.dump(); }

    // Environment and controller, as a shell makes them.
    void open_view() {
        Options options;
        ASSERT_EQ(CreateCoreWebView2EnvironmentWithOptions(
                      nullptr, (folder_ / L"profile").c_str(), &options,
                      handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                          [this](HRESULT result, ICoreWebView2Environment* environment) {
                              EXPECT_EQ(result, S_OK);
                              environment_ = Ref<ICoreWebView2Environment>(environment);
                              return S_OK;
                          })
                          .get()),
                  S_OK);
        ASSERT_FALSE(environment_) << "the environment must come from the message loop, not the call";
        ASSERT_TRUE(pump_until([&] { return bool(environment_); }));
        ASSERT_EQ(environment_->CreateCoreWebView2Controller(
                      window_, handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                                   [this](HRESULT result, ICoreWebView2Controller* controller) {
                                       EXPECT_EQ(result, S_OK);
                                       controller_ = Ref<ICoreWebView2Controller>(controller);
                                       return S_OK;
                                   })
                                   .get()),
                  S_OK);
        ASSERT_TRUE(pump_until([&] { return bool(controller_); }));
        ICoreWebView2* webview = nullptr;
        ASSERT_EQ(controller_->get_CoreWebView2(&webview), S_OK);
        webview_ = Ref<ICoreWebView2>::adopt(webview);
    }

    void serve_pages() {
        ASSERT_EQ(webview_->AddWebResourceRequestedFilter(L"https://quillpad.assets/*",
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                  S_OK);
        EventRegistrationToken token{};
        ASSERT_EQ(webview_->add_WebResourceRequested(
                      handler<ICoreWebView2WebResourceRequestedEventHandler>(
                          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                              return answer(args);
                          })
                          .get(),
                      &token),
                  S_OK);
    }

    HRESULT answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
        ICoreWebView2WebResourceRequest* request = nullptr;
        args->get_Request(&request);
        LPWSTR uri = nullptr;
        request->get_Uri(&uri);
        request->Release();
        requested_.push_back(taken(uri));
        if (!respond_) return S_OK;
        if (defer_) {
            ICoreWebView2Deferral* deferral = nullptr;
            EXPECT_EQ(args->GetDeferral(&deferral), S_OK);
            deferrals_.push_back(Ref<ICoreWebView2Deferral>::adopt(deferral));
        }
        const bool script = requested_.back().ends_with(L".js");
        const std::string body = script ? "console.log(1)" : kPage;
        IStream* content = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), body.size());
        ICoreWebView2WebResourceResponse* response = nullptr;
        const std::wstring headers = std::wstring(L"Content-Type: ") + (script ? L"text/javascript" : L"text/html") +
                                     L"\r\nContent-Security-Policy: default-src 'self'";
        EXPECT_EQ(environment_->CreateWebResourceResponse(content, 200, L"OK", headers.c_str(), &response), S_OK);
        content->Release();
        args->put_Response(response);
        response->Release();
        return S_OK;
    }

    // Keeps every page message and answers the first call of each id.
    void answer_messages() {
        EventRegistrationToken token{};
        ASSERT_EQ(webview_->add_WebMessageReceived(
                      handler<ICoreWebView2WebMessageReceivedEventHandler>(
                          [this](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
                              LPWSTR text = nullptr, source = nullptr;
                              EXPECT_EQ(args->TryGetWebMessageAsString(&text), S_OK);
                              args->get_Source(&source);
                              messages_.push_back(narrow(taken(text)));
                              sources_.push_back(taken(source));
                              const json message = json::parse(messages_.back(), nullptr, false);
                              if (message.is_object() && message.contains("id")) {
                                  const json reply = {{"kind", "reply"}, {"id", message["id"]}, {"ok", true},
                                                      {"value", "{}"}};
                                  const std::string text = reply.dump();
                                  sender->PostWebMessageAsJson(std::wstring(text.begin(), text.end()).c_str());
                              }
                              return S_OK;
                          })
                          .get(),
                      &token),
                  S_OK);
    }

    void watch_navigations(bool cancel = false) {
        EventRegistrationToken token{};
        webview_->add_NavigationStarting(handler<ICoreWebView2NavigationStartingEventHandler>(
                                             [cancel](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                                 return args->put_Cancel(cancel);
                                             })
                                             .get(),
                                         &token);
        webview_->add_NavigationCompleted(
            handler<ICoreWebView2NavigationCompletedEventHandler>(
                [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                    BOOL success = FALSE;
                    args->get_IsSuccess(&success);
                    completions_.push_back(success);
                    return S_OK;
                })
                .get(),
            &token);
    }

    std::string log_text() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<json> log() const {
        std::ifstream in(log_);
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    // The log's lines that hold all members of `want`.
    std::vector<json> lines_with(const json& want) const {
        std::vector<json> found;
        for (const json& line : log()) {
            bool all = true;
            for (const auto& item : want.items()) all = all && line.contains(item.key()) && line[item.key()] == item.value();
            if (all) found.push_back(line);
        }
        return found;
    }

    bool logged(const json& want) const { return !lines_with(want).empty(); }

    TempFolder folder_;
    std::filesystem::path log_, script_;
    HWND window_ = nullptr;
    Ref<ICoreWebView2Environment> environment_;
    Ref<ICoreWebView2Controller> controller_;
    Ref<ICoreWebView2> webview_;
    bool respond_ = true;
    bool defer_ = false;
    std::vector<Ref<ICoreWebView2Deferral>> deferrals_;
    std::vector<std::wstring> requested_;
    std::vector<std::string> messages_;
    std::vector<std::wstring> sources_;
    std::vector<BOOL> completions_;
};

const json kNoteCall = {{"call",
                         {{"channel", "quillpad"},
                          {"id", 1},
                          {"body", {{"command", "get_note_cmd"}, {"args", {{"id", "{{id}}"}}}}}}}};

TEST_F(FakeWebView2, PlaysThePageThroughTheHostAndLogsWhatTheHostDid) {
    write_script({{"pages",
                   {{{"match", "#note/"},
                     {"fill", "#FFF7C2"},
                     {"fetch", {"/assets/app.js"}},
                     {"steps", {kNoteCall, {{"wait", {{"kind", "reply"}, {"id", 1}}}, {"timeout_ms", 3000}},
                                {{"post", "second"}}}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    ASSERT_NO_FATAL_FAILURE(answer_messages());
    watch_navigations();
    ASSERT_EQ(controller_->put_Bounds(RECT{0, 0, 320, 240}), S_OK);
    ICoreWebView2Settings* settings = nullptr;
    ASSERT_EQ(webview_->get_Settings(&settings), S_OK);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->Release();
    const std::wstring page = std::wstring(kOrigin) + L"index.html#note/n1";
    ASSERT_EQ(webview_->Navigate(page.c_str()), S_OK);
    // Too early: the runtime would drop it, and the log says so.
    ASSERT_EQ(webview_->PostWebMessageAsJson(LR"({"kind":"early"})"), S_OK);

    ASSERT_TRUE(pump_until([&] { return logged({{"script", "done"}}); })) << log_text();
    // The host saw both requests and both messages, from the page's address.
    // The document, the script it links (beside it), then the one the page script lists.
    EXPECT_EQ(requested_, (std::vector<std::wstring>{L"https://quillpad.assets/index.html", L"https://quillpad.assets/app.js",
                                                     L"https://quillpad.assets/assets/app.js"}));
    ASSERT_EQ(messages_.size(), 2u);
    const json call = json::parse(messages_[0]);
    EXPECT_EQ(call["channel"], "quillpad");
    const json body = json::parse(call["body"].get<std::string>());
    EXPECT_EQ(body["command"], "get_note_cmd");
    EXPECT_EQ(body["args"]["id"], "n1") << "the note's id comes from the page's address";
    EXPECT_EQ(messages_[1], "second");
    EXPECT_EQ(sources_[0], page);
    EXPECT_EQ(completions_, std::vector<BOOL>{TRUE});

    // The log says what the host did, as the end-to-end tests read it.
    const auto document = lines_with({{"event", "WebResourceRequested"}, {"context", "document"}});
    ASSERT_EQ(document.size(), 1u);
    EXPECT_EQ(document[0]["status"], 200);
    EXPECT_EQ(document[0]["headers"]["content-type"], "text/html");
    EXPECT_EQ(document[0]["headers"]["content-security-policy"], "default-src 'self'");
    EXPECT_EQ(document[0]["bytes"], kPage.size());
    EXPECT_TRUE(logged({{"event", "WebResourceRequested"}, {"context", "script"}, {"status", 200}}));
    const auto replies = lines_with({{"call", "PostWebMessageAsJson"}, {"message", {{"kind", "reply"}, {"id", 1}, {"ok", true}, {"value", "{}"}}}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].contains("before_document"));
    EXPECT_TRUE(logged({{"call", "PostWebMessageAsJson"}, {"message", {{"kind", "early"}}}, {"before_document", true}}));
    EXPECT_TRUE(logged({{"script", "waited"}}));
    EXPECT_TRUE(logged({{"call", "put_Bounds"}, {"bounds", {0, 0, 320, 240}}}));
    EXPECT_TRUE(logged({{"call", "put_AreDevToolsEnabled"}, {"value", false}}));
    const auto created = lines_with({{"call", "CreateCoreWebView2EnvironmentWithOptions"}});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["options"]["language"], "zh-CN");
    EXPECT_TRUE(created[0]["user_data_folder"].get<std::string>().ends_with("profile"));
    EXPECT_EQ(created[0]["effective_user_data_folder"], created[0]["user_data_folder"]);
}

TEST_F(FakeWebView2, ShowsTheViewAsAChildWindowAtItsBoundsInThePagesColour) {
    write_script({{"pages", {{{"match", ""}, {"fill", "#102030"}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    ASSERT_EQ(controller_->put_Bounds(RECT{10, 20, 110, 70}), S_OK);
    HWND surface = FindWindowExW(window_, nullptr, L"QuillpadFakeWebView2", nullptr);
    ASSERT_NE(surface, nullptr);
    RECT placed{};
    GetWindowRect(surface, &placed);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right - placed.left, 100);
    EXPECT_EQ(placed.bottom - placed.top, 50);
    EXPECT_TRUE(IsWindowVisible(surface) || !IsWindowVisible(window_));
    ASSERT_EQ(controller_->put_IsVisible(FALSE), S_OK);
    EXPECT_FALSE(GetWindowLongW(surface, GWL_STYLE) & WS_VISIBLE);
    ASSERT_EQ(controller_->Close(), S_OK);
    EXPECT_FALSE(IsWindow(surface));
    controller_ = {};
}

struct NavigationCase {
    const char* name;
    const wchar_t* address;
    bool cancel;
    bool respond;
    size_t host_requests;
    BOOL success;
    json logged;
};

TEST_F(FakeWebView2, NavigationsEndAsTheHostDecides) {
    const NavigationCase cases[] = {
        {"served (the document and its script)", L"https://quillpad.assets/index.html", false, true, 2, TRUE,
         {{"event", "WebResourceRequested"}, {"status", 200}}},
        {"cancelled by the host", L"https://quillpad.assets/index.html", true, true, 0, FALSE,
         {{"event", "NavigationStarting"}, {"cancelled", true}}},
        {"left unanswered", L"https://quillpad.assets/index.html", false, false, 1, FALSE,
         {{"event", "WebResourceRequested"}, {"network", true}, {"response", nullptr}}},
        {"outside the filter", L"https://example.com/", false, true, 0, FALSE,
         {{"event", "WebResourceRequested"}, {"network", true}, {"uri", "https://example.com/"}}},
    };
    for (const NavigationCase& item : cases) {
        SCOPED_TRACE(item.name);
        std::filesystem::remove(log_);
        if (controller_) controller_->Close();
        controller_ = {}, webview_ = {}, environment_ = {};
        requested_.clear(), completions_.clear();
        respond_ = item.respond;
        ASSERT_NO_FATAL_FAILURE(open_view());
        ASSERT_NO_FATAL_FAILURE(serve_pages());
        watch_navigations(item.cancel);
        ASSERT_EQ(webview_->Navigate(item.address), S_OK);
        ASSERT_TRUE(pump_until([&] { return !completions_.empty(); }));
        EXPECT_EQ(requested_.size(), item.host_requests);
        EXPECT_EQ(completions_, std::vector<BOOL>{item.success});
        EXPECT_TRUE(logged(item.logged)) << log_text();
    }
}

TEST_F(FakeWebView2, ADeferredResponseIsReadOnceTheHostCompletesIt) {
    defer_ = true;
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    watch_navigations();
    ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html"), S_OK);
    ASSERT_TRUE(pump_until([&] { return !deferrals_.empty(); }));
    pump_for(300);  // a while: nothing may finish before the deferral does
    EXPECT_TRUE(completions_.empty());
    ASSERT_EQ(deferrals_[0]->Complete(), S_OK);
    EXPECT_TRUE(completions_.empty()) << "completion ran inside the host's Complete call";
    // The document's script is deferred in turn.
    ASSERT_TRUE(pump_until([&] { return deferrals_.size() == 2; }));
    ASSERT_EQ(deferrals_[1]->Complete(), S_OK);
    ASSERT_TRUE(pump_until([&] { return !completions_.empty(); }));
    EXPECT_EQ(completions_, std::vector<BOOL>{TRUE});
    EXPECT_TRUE(logged({{"event", "WebResourceRequested"}, {"status", 200}, {"bytes", kPage.size()}}));
}

TEST_F(FakeWebView2, GapsAreVisibleInTheLog) {
    ASSERT_NO_FATAL_FAILURE(open_view());
    EXPECT_EQ(controller_->put_ZoomFactor(2.0), E_NOTIMPL);
    EXPECT_TRUE(logged({{"object", "controller"}, {"call", "put_ZoomFactor"}, {"unimplemented", true}}));
    void* newer = nullptr;
    EXPECT_EQ(webview_->QueryInterface(IID_ICoreWebView2_2, &newer), E_NOINTERFACE);
    EXPECT_TRUE(logged({{"object", "webview"}, {"call", "QueryInterface"}, {"unimplemented", true}}));
    void* controller2 = nullptr;
    ASSERT_EQ(controller_->QueryInterface(IID_ICoreWebView2Controller2, &controller2), S_OK);
    static_cast<IUnknown*>(controller2)->Release();
}

TEST_F(FakeWebView2, AWaitThatIsNeverAnsweredEndsThePageScript) {
    write_script({{"pages",
                   {{{"match", ""},
                     {"steps", {kNoteCall, {{"wait", {{"kind", "reply"}, {"id", 99}}}, {"timeout_ms", 200}},
                                {{"post", "never"}}}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    ASSERT_NO_FATAL_FAILURE(answer_messages());
    ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html"), S_OK);
    ASSERT_TRUE(pump_until([&] { return logged({{"script", "wait_timeout"}}); }));
    pump_for(300);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(logged({{"script", "done"}}));
}

TEST_F(FakeWebView2, CallsFromAnotherThreadAreRefused) {
    ASSERT_NO_FATAL_FAILURE(open_view());
    HRESULT result = S_OK;
    std::thread([&] { result = webview_->PostWebMessageAsJson(L"{}"); }).join();
    EXPECT_EQ(result, RPC_E_WRONG_THREAD);
    EXPECT_TRUE(logged({{"call", "PostWebMessageAsJson"}, {"wrong_thread", true}}));
    EXPECT_FALSE(logged({{"call", "PostWebMessageAsJson"}, {"message", json::object()}}));
}

TEST_F(FakeWebView2, PressesAndPointerEntriesInTheViewPlayTheirSteps) {
    const auto op = [](int id, const char* name) {
        return json{{"call", {{"channel", "quillpadWindow"}, {"id", id}, {"body", {{"op", name}}}}}};
    };
    write_script({{"pages", {{{"match", ""}, {"on_press", {op(5, "startDrag")}}, {"on_enter", {op(6, "show")}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    ASSERT_NO_FATAL_FAILURE(answer_messages());
    watch_navigations();
    controller_->put_Bounds(RECT{0, 0, 200, 100});
    ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html"), S_OK);
    ASSERT_TRUE(pump_until([&] { return !completions_.empty(); }));
    HWND surface = FindWindowExW(window_, nullptr, L"QuillpadFakeWebView2", nullptr);
    SendMessageW(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 12));
    ASSERT_TRUE(pump_until([&] { return messages_.size() == 1; }));
    EXPECT_EQ(json::parse(messages_[0])["body"], R"({"op":"startDrag"})");
    EXPECT_TRUE(logged({{"event", "press"}, {"x", 30}, {"y", 12}}));
    // Moves inside count as one entry until the pointer has left.
    for (int i = 0; i < 3; ++i) SendMessageW(surface, WM_MOUSEMOVE, 0, MAKELPARAM(40 + i, 20));
    SendMessageW(surface, WM_MOUSELEAVE, 0, 0);
    SendMessageW(surface, WM_MOUSEMOVE, 0, MAKELPARAM(50, 20));
    ASSERT_TRUE(pump_until([&] { return messages_.size() == 3; }));
    pump_for(100);
    EXPECT_EQ(messages_.size(), 3u);
    EXPECT_EQ(json::parse(messages_[2])["body"], R"({"op":"show"})");
    EXPECT_EQ(lines_with({{"event", "pointer_enter"}}).size(), 2u);
}

TEST_F(FakeWebView2, PageStepsRaiseTheRuntimesEvents) {
    write_script({{"pages",
                   {{{"match", ""},
                     {"steps", {{{"new_window", "https://example.com/popup"}},
                                {{"process_failed", "render"}},
                                {{"navigate", "https://example.com/"}}}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    EventRegistrationToken token{};
    // As a shell does: only the page set's own addresses may load.
    webview_->add_NavigationStarting(handler<ICoreWebView2NavigationStartingEventHandler>(
                                         [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                             LPWSTR uri = nullptr;
                                             args->get_Uri(&uri);
                                             return args->put_Cancel(!taken(uri).starts_with(kOrigin));
                                         })
                                         .get(),
                                     &token);
    std::vector<std::wstring> popups;
    std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND> failures;
    webview_->add_NewWindowRequested(handler<ICoreWebView2NewWindowRequestedEventHandler>(
                                         [&](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                             LPWSTR uri = nullptr;
                                             args->get_Uri(&uri);
                                             popups.push_back(taken(uri));
                                             return args->put_Handled(TRUE);
                                         })
                                         .get(),
                                     &token);
    webview_->add_ProcessFailed(handler<ICoreWebView2ProcessFailedEventHandler>(
                                    [&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                                        args->get_ProcessFailedKind(&kind);
                                        failures.push_back(kind);
                                        return S_OK;
                                    })
                                    .get(),
                                &token);
    ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html"), S_OK);
    ASSERT_TRUE(pump_until([&] { return logged({{"event", "NavigationStarting"}, {"uri", "https://example.com/"}}); }));
    EXPECT_EQ(popups, std::vector<std::wstring>{L"https://example.com/popup"});
    EXPECT_TRUE(logged({{"event", "NewWindowRequested"}, {"handled", true}}));
    EXPECT_EQ(failures, std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND>{COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED});
    EXPECT_TRUE(logged({{"event", "NavigationStarting"}, {"uri", "https://example.com/"}, {"user", true},
                        {"cancelled", true}}));
}

TEST_F(FakeWebView2, TheProfileVariableWinsOverTheFolderGiven) {
    const std::wstring beside = (folder_ / L"便携 webview").wstring();
    SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", beside.c_str());
    ASSERT_NO_FATAL_FAILURE(open_view());
    SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", nullptr);
    const auto created = lines_with({{"call", "CreateCoreWebView2EnvironmentWithOptions"}});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0]["user_data_folder"].get<std::string>().ends_with("profile"));
    EXPECT_TRUE(created[0]["effective_user_data_folder"].get<std::string>().ends_with("便携 webview"));
}

TEST_F(FakeWebView2, AOnceStepPlaysOnlyAtTheFirstLoad) {
    write_script({{"pages", {{{"match", "#once-test"}, {"steps", {{{"post", "only once"}, {"once", true}}, {{"post", "every time"}}}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    ASSERT_NO_FATAL_FAILURE(answer_messages());
    for (int load = 0; load < 2; ++load) {
        ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html#once-test"), S_OK);
        ASSERT_TRUE(pump_until([&] { return lines_with({{"script", "done"}}).size() == size_t(load + 1); }));
    }
    EXPECT_EQ(messages_, (std::vector<std::string>{"only once", "every time", "every time"}));
}

TEST_F(FakeWebView2, ABrowserThatEndsTellsEveryViewAndLeavesThemDead) {
    write_script({{"pages", {{{"match", "#crash"}, {"steps", {{{"process_failed", "browser"}}}}}}}});
    ASSERT_NO_FATAL_FAILURE(open_view());
    ASSERT_NO_FATAL_FAILURE(serve_pages());
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    Ref<ICoreWebView2Controller> second;
    environment_->CreateCoreWebView2Controller(
        other, handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                   [&](HRESULT, ICoreWebView2Controller* controller) {
                       second = Ref<ICoreWebView2Controller>(controller);
                       return S_OK;
                   })
                   .get());
    ASSERT_TRUE(pump_until([&] { return bool(second); }));
    std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND> failures;
    const auto count_failures = handler<ICoreWebView2ProcessFailedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            args->get_ProcessFailedKind(&kind);
            failures.push_back(kind);
            return S_OK;
        });
    EventRegistrationToken token{};
    ICoreWebView2* second_view = nullptr;
    second->get_CoreWebView2(&second_view);
    second_view->add_ProcessFailed(count_failures.get(), &token);
    second_view->Release();
    webview_->add_ProcessFailed(count_failures.get(), &token);
    ASSERT_EQ(webview_->Navigate(L"https://quillpad.assets/index.html#crash"), S_OK);
    ASSERT_TRUE(pump_until([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures, std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND>(
                            2, COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED));
    EXPECT_EQ(second->put_Bounds(RECT{0, 0, 10, 10}), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    EXPECT_TRUE(logged({{"call", "put_Bounds"}, {"after_browser_exit", true}}));
    EXPECT_EQ(second->Close(), S_OK);
    DestroyWindow(other);
}

TEST_F(FakeWebView2, WithoutARuntimeNothingIsCreated) {
    SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_MISSING", L"1");
    LPWSTR version = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, &version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(version, nullptr);
    bool called = false;
    EXPECT_EQ(CreateCoreWebView2Environment(handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                                [&](HRESULT, ICoreWebView2Environment*) {
                                                    called = true;
                                                    return S_OK;
                                                })
                                                .get()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    pump_for(300);
    EXPECT_FALSE(called);
}

TEST(FakeWebView2Loader, ComparesVersionsByTheirNumbers) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    for (const Case& c : {Case{L"120.0.2210.91", L"120.0.2210.91", 0}, Case{L"99.0.1", L"120.0", -1},
                          Case{L"120.0.10", L"120.0.9", 1}, Case{L"1.0", L"1.0.0", 0}}) {
        int result = 7;
        ASSERT_EQ(CompareBrowserVersions(c.a, c.b, &result), S_OK);
        EXPECT_EQ(result, c.expected) << narrow(c.a) << " vs " << narrow(c.b);
    }
}

}  // namespace
