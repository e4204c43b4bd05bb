// What Windows itself says about the top-level windows of one window class,
// for the Wine end-to-end tests (the X server sees only what Wine maps):
//   window_info.exe CLASS
// prints one JSON line per window: title, place, visibility, the styles
// that decide transparency, taskbar entry and stacking, and the texts of its
// child windows.
#include <windows.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring text_of(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, std::size(title));
    return title;
}

BOOL CALLBACK collect_text(HWND child, LPARAM context) {
    const std::wstring text = text_of(child);
    if (!text.empty()) reinterpret_cast<json*>(context)->push_back(utf8(text));
    return TRUE;
}

json describe(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    json line = {{"hwnd", reinterpret_cast<uintptr_t>(window)},
                 {"title", utf8(text_of(window))},
                 {"x", place.left},
                 {"y", place.top},
                 {"width", place.right - place.left},
                 {"height", place.bottom - place.top},
                 {"visible", IsWindowVisible(window) != 0},
                 {"popup", (style & WS_POPUP) != 0},
                 {"caption", (style & WS_CAPTION) == WS_CAPTION},
                 {"toolwindow", (extended & WS_EX_TOOLWINDOW) != 0},
                 {"appwindow", (extended & WS_EX_APPWINDOW) != 0},
                 {"topmost", (extended & WS_EX_TOPMOST) != 0},
                 {"layered", (extended & WS_EX_LAYERED) != 0},
                 {"owner", reinterpret_cast<uintptr_t>(GetWindow(window, GW_OWNER))}};
    // The texts inside: a message box's message and buttons.
    json texts = json::array();
    EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&texts));
    line["texts"] = texts;
    BYTE alpha = 255;
    DWORD flags = 0;
    if ((extended & WS_EX_LAYERED) && GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) &&
        (flags & LWA_ALPHA))
        line["alpha"] = alpha;
    return line;
}

struct Search {
    std::wstring class_name;
};

BOOL CALLBACK visit(HWND window, LPARAM context) {
    const auto* search = reinterpret_cast<const Search*>(context);
    wchar_t name[256] = {};
    GetClassNameW(window, name, std::size(name));
    if (search->class_name == name) std::printf("%s\n", describe(window).dump().c_str());
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    // Place and size in the screen's own pixels, as the X server has them.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    Search search{argv[1]};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    return 0;
}
