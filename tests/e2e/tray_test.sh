#!/usr/bin/env bash
# The tray icon in a notification area: a double click creates a note, a
# single click does nothing, the menu hides and shows every note window, and
# "退出" ends the program with code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
start_tray_host

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 tray_icon || fail "the tray icon never reached the notification area"
(( $(log_count "系统托盘") == 0 )) || fail "warned of a missing notification area"

live_notes() { sql "SELECT COUNT(*) FROM notes WHERE deleted = 0"; }
visible_notes() { xdotool search --onlyvisible --name 便签 2>/dev/null | wc -l; }
visible_notes_are() { [[ "$(visible_notes)" == "$1" ]]; }

click_tray_icon 1
sleep 1
[[ "$(live_notes)" == 1 ]] || fail "a single click created a note"

click_tray_icon 1 2
wait_until 10 test "$(live_notes)" = 2 || fail "a double click did not create one note: $(live_notes)"
wait_until 20 visible_notes_are 2 || fail "the new note's window did not appear"

choose_tray_item 3   # 隐藏全部便签
wait_until 10 visible_notes_are 0 || fail "hide all left $(visible_notes) note windows"
choose_tray_item 2   # 显示全部便签
wait_until 10 visible_notes_are 2 || fail "show all brought back $(visible_notes) of 2 note windows"
[[ "$(live_notes)" == 2 ]] || fail "the menu created notes"

choose_tray_item 6   # 退出
wait_until 10 bash -c "! kill -0 ${PROGRAM_PID}" || fail "退出 did not end the program"
wait "${PROGRAM_PID}" && code=0 || code=$?
[[ "${code}" == 0 ]] || fail "the program ended with code ${code}"
echo "PASS"
