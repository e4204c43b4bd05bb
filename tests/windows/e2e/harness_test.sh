#!/usr/bin/env bash
# The Wine harness itself, on window_probe.exe and the WebView2 test double:
# it finds a window by its Chinese title, reads its place and its styles as
# the window manager sees them, and finds its web view's colour on the
# screen, and it tells a tool window from a plain one.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake

start_win_program "探针 甲" 100 120 300 200 3366CC tool layered
tool=$(wait_for_window_titled "探针 甲")
start_win_program "探针 乙" 560 200 240 160 22AA44
plain=$(wait_for_window_titled "探针 乙")

wait_until 10 geometry_is "${tool}" "100,120 300x200" || fail "the tool window is at $(geometry_of "${tool}")"
wait_until 10 geometry_is "${plain}" "560,200 240x160" || fail "the plain window is at $(geometry_of "${plain}")"
! override_redirect "${plain}" || fail "Wine did not give the activated window to the window manager"
no_taskbar_entry "${tool}" || fail "the tool window has a taskbar entry: $(wm_state "${tool}")"
! no_taskbar_entry "${plain}" || fail "the plain window has no taskbar entry: $(wm_state "${plain}")"
[[ -n "$(window_opacity "${tool}")" ]] || fail "the layered window has no opacity for the window manager"
[[ -z "$(window_opacity "${plain}")" ]] || fail "the plain window has an opacity: $(window_opacity "${plain}")"

# The double's view is a child window, painted where the controller's bounds put it.
wait_until 10 colour_covers 100 120 300 200 '#3366CC' 0.95 || fail "the tool window's view is not on screen"
wait_until 10 colour_covers 560 200 240 160 '#22AA44' 0.95 || fail "the plain window's view is not on screen"
webview2_logged '.call == "CreateCoreWebView2Controller" and .parent_title == "探针 甲"' ||
    fail "the double logged no controller for 探针 甲"
webview2_logged '.call == "put_Bounds" and .bounds == [0, 0, 300, 200]' || fail "the double logged no bounds"

# Windows' own view of the same windows.
described=$(window_described QuillpadWindowProbe "探针 甲") || fail "window_info did not find 探针 甲"
jq -e '.toolwindow and .layered and .alpha == 230 and .x == 100 and .width == 300' <<<"${described}" >/dev/null ||
    fail "window_info says ${described}"
described=$(window_described QuillpadWindowProbe "探针 乙") || fail "window_info did not find 探针 乙"
jq -e '(.toolwindow or .layered) | not' <<<"${described}" >/dev/null || fail "window_info says ${described}"
