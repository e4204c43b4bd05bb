#pragma once
// The controller: bounds, visibility and background of a view, shown as a
// real child window of the shell's window, painted in the page's colour so
// screenshots show where the page would be.
#include "fake.hpp"
#include "webview.hpp"

namespace fake_webview2 {

class Controller final : public Object<ICoreWebView2Controller3, IID_ICoreWebView2Controller,
                                       IID_ICoreWebView2Controller2, IID_ICoreWebView2Controller3> {
public:
    // `browser`: the environment the view belongs to.
    Controller(int view, int browser, HWND parent);

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override { return give_bool(visible, visible_); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) override;
    FAKE_MISSING(put_ZoomFactor, double)
    FAKE_MISSING(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*)
    FAKE_MISSING(remove_ZoomFactorChanged, EventRegistrationToken)
    FAKE_MISSING(SetBoundsAndZoomFactor, RECT, double)
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override {
        return move_focus_requested_.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                           EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override { return got_focus_.remove(token); }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                            EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override {
        return lost_focus_.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                        EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
        return accelerator_key_pressed_.remove(token);
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* colour) override;
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override;
    HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override;
    HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override;
    HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override {
        return give_bool(value, detect_scale_changes_);
    }
    HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override;
    FAKE_MISSING(add_RasterizationScaleChanged, ICoreWebView2RasterizationScaleChangedEventHandler*,
                 EventRegistrationToken*)
    FAKE_MISSING(remove_RasterizationScaleChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* mode) override;
    HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE mode) override;

    // From the view's window.
    void paint(HWND window);
    void focus_changed(bool got);
    // Pointer moves in the view: the first after it came in, or after the view
    // moved under it, counts as entering.
    void pointer_moved();
    void pointer_left() { pointer_inside_ = false; }
    WebView& webview() { return *webview_.get(); }

private:
    const char* object_name() const override { return "controller"; }
    int view_id() const override { return view_; }
    HRESULT refusal(const char* call) const;
    void log_call(const char* call, json values = json::object()) const;
    void place_surface();

    int view_;
    HWND parent_;
    HWND surface_ = nullptr;
    Ref<WebView> webview_;
    RECT bounds_{};
    bool visible_ = true;
    bool closed_ = false;
    bool pointer_inside_ = false;
    COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
    double scale_ = 1.0;
    bool detect_scale_changes_ = true;
    COREWEBVIEW2_BOUNDS_MODE bounds_mode_ = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
    Handlers<ICoreWebView2MoveFocusRequestedEventHandler> move_focus_requested_;
    Handlers<ICoreWebView2FocusChangedEventHandler> got_focus_;
    Handlers<ICoreWebView2FocusChangedEventHandler> lost_focus_;
    Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_key_pressed_;
};

}  // namespace fake_webview2
