#!/usr/bin/env bash
# The Windows tray icon in Wine's notification area (an XEmbed one: trayer):
# a single click does nothing, a double click creates a note, the menu hides
# and shows every note window, "所有便签…" opens the notes list, and "退出"
# ends the program with code 0. The hotkey creates a note too.
# Usage: tray_test.sh <build-win folder> <quillpad.exe>
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
use_page_script "$(note_page_script)"
start_tray_host

live_notes() { sql "SELECT COUNT(*) FROM notes WHERE deleted = 0"; }
live_notes_are() { [[ "$(live_notes)" == "$1" ]]; }

# The icon as Wine's explorer docks it, once trayer has given it its size.
# Looked for before any hover: the icon's tooltip is explorer's window too.
wine_tray_icon() {
    local icon
    icon=$(windows_of explorer.exe | head -n1 | grep .) || return 1
    [[ "$(geometry_of "${icon}")" =~ \ ([0-9]+)x([0-9]+)$ ]] || return 1
    (( BASH_REMATCH[1] >= 16 && BASH_REMATCH[2] >= 16 )) || return 1
    echo "${icon}"
}
TRAY_ICON=""

click_wine_tray_icon() {
    local button=$1 count=${2:-1}
    xdotool mousemove --window "${TRAY_ICON}" 10 15 click --repeat "${count}" --delay 100 "${button}"
}

# The popup menu (Windows' class #32768) as the X server has it.
tray_menu_window() {
    local rect w
    rect=$(windows_of_class '#32768' | jq -r 'select(.visible) | "\(.x),\(.y) \(.width)x\(.height)"' | head -n1 | grep .) ||
        return 1
    for w in $(windows_of quillpad.exe); do
        [[ "$(geometry_of "${w}")" == "${rect}" ]] && echo "${w}" && return 0
    done
    return 1
}
tray_menu_closed() { ! tray_menu_window; }

# Opens the menu with a right click and picks the item `downs` lines below
# the top with the keyboard (separators are skipped), as a user would.
choose_tray_item() {
    local menu
    click_wine_tray_icon 3
    wait_until 10 tray_menu_window || fail "a right click opened no tray menu"
    menu=$(tray_menu_window)
    # Wine's menu takes keys only once the X server gives it the focus.
    xdotool windowfocus --sync "${menu}" 2>/dev/null || true
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 100 "${keys[@]}" Return
    wait_until 5 tray_menu_closed || fail "the tray menu stayed open"
}

start_win_program
wait_for_window_titled 便签 >/dev/null
wait_until 20 wine_tray_icon || fail "the tray icon never reached the notification area"
TRAY_ICON=$(wine_tray_icon)
(( $(log_count "系统托盘") == 0 )) || fail "warned of a missing notification area"
wait_until 20 live_notes_are 1 || fail "no welcome note: $(live_notes)"

click_wine_tray_icon 1
sleep 1
live_notes_are 1 || fail "a single click created a note"

click_wine_tray_icon 1 2
wait_until 10 live_notes_are 2 || fail "a double click did not create one note: $(live_notes)"
wait_until 20 shown_note_count_is 2 || fail "the new note's window did not appear"

choose_tray_item 3   # 隐藏全部便签
wait_until 10 shown_note_count_is 0 || fail "hide all left $(shown_notes | grep -c .) note windows"
choose_tray_item 2   # 显示全部便签
wait_until 10 shown_note_count_is 2 || fail "show all brought back $(shown_notes | grep -c .) of 2 note windows"
live_notes_are 2 || fail "the menu created notes"

choose_tray_item 4   # 所有便签…
# The list's window stays hidden until its page shows it; the double's page does not.
wait_until 20 webview2_logged '.call == "Navigate" and (.uri | endswith("#list"))' ||
    fail "所有便签… opened no notes list"

# The hotkey (Ctrl+Alt+N by default). Wine sees keys only while one of its
# windows has the focus: a note window is given it first.
note=$(window_titled 便签) || fail "no note window to type into"
xdotool windowfocus --sync "${note}" 2>/dev/null || true
xdotool key ctrl+alt+n
wait_until 10 live_notes_are 3 || fail "the hotkey did not create a note: $(live_notes)"

choose_tray_item 6   # 退出
wait_until 15 bash -c "! kill -0 ${PROGRAM_PID}" || fail "退出 did not end the program"
code=0
wait "${PROGRAM_PID}" || code=$?
[[ "${code}" == 0 ]] || fail "the program ended with code ${code}"
echo "ok: tray and hotkey"
