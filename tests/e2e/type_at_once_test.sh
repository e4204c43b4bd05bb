#!/usr/bin/env bash
# A note created from the tray, with the hotkey or by a second start takes
# typing at once: keys sent right after its window appears, without a click,
# are stored in it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
start_tray_host

visible_notes() { xdotool search --onlyvisible --name 便签 2>/dev/null | wc -l; }
visible_notes_are() { [[ "$(visible_notes)" == "$1" ]]; }
stored_once() { [[ "$(sql "SELECT count(*) FROM notes WHERE deleted = 0 AND content = '$1'")" == 1 ]]; }

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 tray_icon || fail "the tray icon never reached the notification area"
wait_until 10 visible_notes_are 1 || fail "no welcome note"

notes=1
for way in tray hotkey second_start; do
    case "${way}" in
        tray) click_tray_icon 1 2 ;;
        hotkey) xdotool key ctrl+alt+n ;;
        second_start) start_again 20 || fail "the second start failed" ;;
    esac
    notes=$((notes + 1))
    wait_until 20 visible_notes_are "${notes}" || fail "${way}: the new note's window did not appear"
    xdotool type --delay 40 "typed${way}"
    wait_until 10 stored_once "typed${way}" ||
        fail "${way}: what was typed at once was not stored: $(sql "SELECT quote(content) FROM notes ORDER BY created_at")"
done
echo "PASS"
