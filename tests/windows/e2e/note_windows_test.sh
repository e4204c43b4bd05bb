#!/usr/bin/env bash
# Stored notes come back at their stored rectangles as frameless, layered
# tool windows (no taskbar entry) with a transparent web view background;
# a pinned note stays on top and the other does not; each window's view
# shows that note's page, served with the page set's security policy.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"

start_with_welcome_note
stop_program

# The welcome note moved and resized, and a pinned copy of it elsewhere.
sql "UPDATE notes SET x = 400, y = 220, width = 260, height = 300, pinned = 0"
copy_note e2e-pinned-note "x = 820, y = 120, width = 240, height = 280, pinned = 1"
plain_id=$(sql "SELECT id FROM notes WHERE id <> 'e2e-pinned-note'")
rm -f "${WEBVIEW2_LOG}"

start_win_program
wait_until 30 shown_note_count_is 2 || fail "not both notes shown: $(windows_of_class QuillpadWindow)"

# The window whose view shows note `id`, as window_info describes it.
window_of_note() {
    local view parent
    view=$(view_of_note "$1")
    parent=$(webview2_lines ".call == \"CreateCoreWebView2Controller\" and .view == ${view:-0}" | jq -r .parent)
    shown_notes | jq -c "select(.hwnd == ${parent:-0})" | grep .
}

# The visible X window of the program at exactly `rect`.
x_window_at() {
    local w
    for w in $(windows_of quillpad.exe); do
        [[ "$(geometry_of "${w}")" == "$1" ]] && echo "${w}" && return 0
    done
    return 1
}

check_note() {  # id "x,y wxh" topmost
    local id=$1 rect=$2 topmost=$3 described window
    described=$(window_of_note "${id}") || fail "no shown window shows note ${id}"
    jq -e --argjson top "${topmost}" \
        '.popup and (.caption | not) and .toolwindow and (.appwindow | not) and .layered and .alpha == 250
         and .topmost == $top' <<<"${described}" >/dev/null || fail "note ${id}: ${described}"
    [[ "$(jq -r '"\(.x),\(.y) \(.width)x\(.height)"' <<<"${described}")" == "${rect}" ]] ||
        fail "note ${id} is at $(jq -c '[.x, .y, .width, .height]' <<<"${described}"), stored ${rect}"
    # The X server and the window manager see the same.
    window=$(x_window_at "${rect}") || fail "no X window at ${rect}"
    no_taskbar_entry "${window}" || fail "note ${id} has a taskbar entry: $(wm_state "${window}")"
    if [[ "${topmost}" == true ]]; then
        has_wm_state "${window}" _NET_WM_STATE_ABOVE || fail "pinned note ${id} is not above: $(wm_state "${window}")"
    else
        ! has_wm_state "${window}" _NET_WM_STATE_ABOVE || fail "note ${id} is above others"
    fi
    local x=${rect%%,*} rest=${rect#*,}
    local y=${rest%% *} size=${rect##* }
    colour_covers "${x}" "${y}" "${size%x*}" "${size#*x}" "${NOTE_FILL}" 0.95 || fail "note ${id}'s page is not on screen"
}
check_note "${plain_id}" "400,220 260x300" false
check_note e2e-pinned-note "820,120 240x280" true

# Both views: see-through background, filling the window but for the 2-pixel margin that sizes it, the page set served with its policy.
[[ "$(webview2_lines '.call == "put_DefaultBackgroundColor" and .argb == [0, 0, 0, 0]' | grep -c .)" -ge 2 ]] ||
    fail "a note's web view background is not transparent"
webview2_logged '.call == "put_Bounds" and .bounds == [2, 2, 258, 298]' || fail "the plain note's view does not fill it (inside its sizing margin)"
documents=$(webview2_lines '.event == "WebResourceRequested" and .context == "document"')
[[ -n "${documents}" ]] || fail "no page was served"
unsafe=$(jq -c 'select(.status != 200 or (.headers["content-type"] | startswith("text/html") | not)
                or (.headers["content-security-policy"] // "" | contains("default-src '"'none'"'") | not))' \
         <<<"${documents}")
[[ -z "${unsafe}" ]] || fail "a page was served without its policy: ${unsafe}"
for resource in "script text/javascript" "stylesheet text/css"; do
    webview2_logged ".event == \"WebResourceRequested\" and .context == \"${resource% *}\" and .status == 200
                     and (.headers[\"content-type\"] | startswith(\"${resource#* }\")) and .bytes > 0" ||
        fail "the page's ${resource% *} was not served as ${resource#* }"
done
check_double_log_is_clean
echo PASS
