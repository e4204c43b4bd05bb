// A stand-in top-level window for the Wine end-to-end harness's own test:
//   window_probe.exe TITLE X Y WIDTH HEIGHT RRGGBB [tool] [layered]
// a frameless window at that place (a tool window: no taskbar entry; layered:
// 90 % opaque) whose web view, from the WebView2Loader.dll beside it, is
// painted in the colour. The harness must tell these styles apart and find
// the colour on the screen.
#include <windows.h>

#include <cwchar>
#include <string>

#include "WebView2.h"
#include "host_handlers.hpp"

namespace {

using quillpad::testing::make_handler;

ICoreWebView2Controller* view = nullptr;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        if (view) view->Close();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

struct Place {
    int x, y, width, height;
};

HWND make_window(const wchar_t* title, const Place& place, bool tool, bool layered) {
    WNDCLASSW type{};
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"QuillpadWindowProbe";
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassW(&type);
    const DWORD extended = (tool ? WS_EX_TOOLWINDOW : 0) | (layered ? WS_EX_LAYERED : 0);
    HWND window = CreateWindowExW(extended, type.lpszClassName, title, WS_POPUP, place.x, place.y,
                                  place.width, place.height, nullptr, nullptr, type.hInstance, nullptr);
    if (layered) SetLayeredWindowAttributes(window, 0, 230, LWA_ALPHA);
    ShowWindow(window, SW_SHOW);  // activated, so Wine hands it to the window manager
    return window;
}

// The environment, then the controller on the window, coloured and filling it.
void show_view(HWND window, COREWEBVIEW2_COLOR colour) {
    HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
    auto create = reinterpret_cast<decltype(&CreateCoreWebView2EnvironmentWithOptions)>(
        GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions"));
    if (!create) return;
    auto* on_controller = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [window, colour](HRESULT result, ICoreWebView2Controller* controller) {
            if (FAILED(result)) return result;
            view = controller;
            view->AddRef();
            ICoreWebView2Controller2* second = nullptr;
            if (SUCCEEDED(view->QueryInterface(IID_ICoreWebView2Controller2, reinterpret_cast<void**>(&second)))) {
                second->put_DefaultBackgroundColor(colour);
                second->Release();
            }
            RECT client{};
            GetClientRect(window, &client);
            return view->put_Bounds(client);
        });
    auto* on_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [window, on_controller](HRESULT result, ICoreWebView2Environment* environment) {
            // The controller's handler is this handler's to pass on, once.
            const HRESULT passed = SUCCEEDED(result)
                                       ? environment->CreateCoreWebView2Controller(window, on_controller)
                                       : result;
            on_controller->Release();
            return passed;
        });
    create(nullptr, nullptr, nullptr, on_environment);
    on_environment->Release();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 7) return 2;
    const Place place{_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5])};
    const unsigned long rgb = std::wcstoul(argv[6], nullptr, 16);
    bool tool = false, layered = false;
    for (int i = 7; i < argc; ++i) {
        tool = tool || std::wstring(argv[i]) == L"tool";
        layered = layered || std::wstring(argv[i]) == L"layered";
    }
    HWND window = make_window(argv[1], place, tool, layered);
    show_view(window, COREWEBVIEW2_COLOR{255, static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                                         static_cast<BYTE>(rgb)});
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
