#include "controller.hpp"

namespace fake_webview2 {
namespace {

constexpr const wchar_t* kSurfaceClass = L"QuillpadFakeWebView2";

Controller* controller_of(HWND window) {
    return reinterpret_cast<Controller*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK surface_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Controller* controller = controller_of(window);
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
            if (controller) controller->paint(window);
            else ValidateRect(window, nullptr);
            return 0;
        case WM_LBUTTONDOWN:
            if (controller)
                controller->webview().pressed(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_MOUSEMOVE:
            if (controller) controller->pointer_moved();
            return 0;
        case WM_MOUSELEAVE:
            if (controller) controller->pointer_left();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (controller) controller->focus_changed(message == WM_SETFOCUS);
            return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

HWND make_surface(HWND parent, Controller* controller) {
    static const ATOM registered = [] {
        WNDCLASSW type{};
        type.lpfnWndProc = surface_procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = kSurfaceClass;
        return RegisterClassW(&type);
    }();
    (void)registered;
    HWND surface = CreateWindowExW(0, kSurfaceClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(surface, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return surface;
}

json rect_json(const RECT& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

}  // namespace

Controller::Controller(int view, int browser, HWND parent)
    : view_(view), parent_(parent), webview_(Ref<WebView>::adopt(new WebView(view, browser))) {
    surface_ = make_surface(parent, this);
    webview_->set_surface(surface_);
}

HRESULT Controller::refusal(const char* call) const {
    if (refuse_wrong_thread(object_name(), view_, call)) return RPC_E_WRONG_THREAD;
    if (closed_) {
        log_call(call, {{"after_close", true}});
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (webview_->browser_gone()) {
        log_call(call, {{"after_browser_exit", true}});
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return S_OK;
}

void Controller::log_call(const char* call, json values) const {
    values["object"] = "controller";
    values["view"] = view_;
    values["call"] = call;
    record(std::move(values));
}

void Controller::place_surface() {
    if (!surface_) return;
    pointer_inside_ = false;  // the view moved under the pointer: its next move decides
    SetWindowPos(surface_, nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                 bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(surface_, visible_ ? SW_SHOWNA : SW_HIDE);
}

void Controller::paint(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    const PageScript* page = webview_->page();
    std::optional<COLORREF> colour = page ? page->fill : std::nullopt;
    if (!colour && background_.A == 255) colour = RGB(background_.R, background_.G, background_.B);
    // A transparent background with no page colour paints nothing: the shell's window shows through.
    if (colour) {
        HBRUSH brush = CreateSolidBrush(*colour);
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &paint);
}

void Controller::focus_changed(bool got) {
    log_call(got ? "focus_in" : "focus_out");
    (got ? got_focus_ : lost_focus_).raise(this, static_cast<IUnknown*>(nullptr));
}

void Controller::pointer_moved() {
    if (pointer_inside_) return;
    pointer_inside_ = true;
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, surface_, 0};
    TrackMouseEvent(&leave);
    webview_->pointer_entered();
}

HRESULT Controller::put_IsVisible(BOOL visible) {
    if (const HRESULT hr = refusal("put_IsVisible"); FAILED(hr)) return hr;
    log_call("put_IsVisible", {{"value", visible != 0}});
    visible_ = visible;
    place_surface();
    return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
    if (!bounds) return E_POINTER;
    *bounds = bounds_;
    return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
    if (const HRESULT hr = refusal("put_Bounds"); FAILED(hr)) return hr;
    log_call("put_Bounds", {{"bounds", rect_json(bounds)}});
    bounds_ = bounds;
    place_surface();
    return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* zoom) {
    if (!zoom) return E_POINTER;
    *zoom = 1.0;
    return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    if (const HRESULT hr = refusal("MoveFocus"); FAILED(hr)) return hr;
    log_call("MoveFocus", {{"reason", static_cast<int>(reason)}});
    SetFocus(surface_);
    return S_OK;
}

#define FAKE_CONTROLLER_HANDLER(event, type, list)                                            \
    HRESULT Controller::add_##event(type* handler, EventRegistrationToken* token) {           \
        log_call("add_" #event);                                                              \
        return list.add(handler, token);                                                      \
    }
FAKE_CONTROLLER_HANDLER(MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler, move_focus_requested_)
FAKE_CONTROLLER_HANDLER(GotFocus, ICoreWebView2FocusChangedEventHandler, got_focus_)
FAKE_CONTROLLER_HANDLER(LostFocus, ICoreWebView2FocusChangedEventHandler, lost_focus_)
FAKE_CONTROLLER_HANDLER(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler,
                        accelerator_key_pressed_)
#undef FAKE_CONTROLLER_HANDLER

HRESULT Controller::get_ParentWindow(HWND* parent) {
    if (!parent) return E_POINTER;
    *parent = parent_;
    return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parent) {
    if (const HRESULT hr = refusal("put_ParentWindow"); FAILED(hr)) return hr;
    log_call("put_ParentWindow", {{"parent", reinterpret_cast<uintptr_t>(parent)}});
    parent_ = parent;
    SetParent(surface_, parent);
    return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
    if (const HRESULT hr = refusal("NotifyParentWindowPositionChanged"); FAILED(hr)) return hr;
    log_call("NotifyParentWindowPositionChanged");
    pointer_inside_ = false;
    return S_OK;
}

HRESULT Controller::Close() {
    if (refuse_wrong_thread(object_name(), view_, "Close")) return RPC_E_WRONG_THREAD;
    log_call("Close");
    if (closed_) return S_OK;
    closed_ = true;
    webview_->set_surface(nullptr);
    webview_->close();
    DestroyWindow(surface_);
    surface_ = nullptr;
    move_focus_requested_.clear();
    got_focus_.clear();
    lost_focus_.clear();
    accelerator_key_pressed_.clear();
    return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** webview) {
    if (!webview) return E_POINTER;
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *webview = webview_.get();
    webview_->AddRef();
    return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* colour) {
    if (!colour) return E_POINTER;
    *colour = background_;
    return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) {
    if (const HRESULT hr = refusal("put_DefaultBackgroundColor"); FAILED(hr)) return hr;
    log_call("put_DefaultBackgroundColor", {{"argb", json::array({colour.A, colour.R, colour.G, colour.B})}});
    // The runtime takes only opaque or fully transparent backgrounds.
    if (colour.A != 0 && colour.A != 255) return E_INVALIDARG;
    background_ = colour;
    if (surface_) InvalidateRect(surface_, nullptr, TRUE);
    return S_OK;
}

HRESULT Controller::get_RasterizationScale(double* scale) {
    if (!scale) return E_POINTER;
    *scale = scale_;
    return S_OK;
}

HRESULT Controller::put_RasterizationScale(double scale) {
    if (const HRESULT hr = refusal("put_RasterizationScale"); FAILED(hr)) return hr;
    log_call("put_RasterizationScale", {{"value", scale}});
    scale_ = scale;
    return S_OK;
}

HRESULT Controller::put_ShouldDetectMonitorScaleChanges(BOOL value) {
    if (const HRESULT hr = refusal("put_ShouldDetectMonitorScaleChanges"); FAILED(hr)) return hr;
    log_call("put_ShouldDetectMonitorScaleChanges", {{"value", value != 0}});
    detect_scale_changes_ = value;
    return S_OK;
}

HRESULT Controller::get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* mode) {
    if (!mode) return E_POINTER;
    *mode = bounds_mode_;
    return S_OK;
}

HRESULT Controller::put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE mode) {
    if (const HRESULT hr = refusal("put_BoundsMode"); FAILED(hr)) return hr;
    log_call("put_BoundsMode", {{"value", mode == COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE
                                              ? "rasterization_scale" : "raw_pixels"}});
    bounds_mode_ = mode;
    return S_OK;
}

}  // namespace fake_webview2
