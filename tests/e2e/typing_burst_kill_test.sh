#!/usr/bin/env bash
# Steady typing with no pause is stored while it goes on: the program killed
# three seconds into a burst has kept what was typed up to about two seconds
# before.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

visible_notes() { xdotool search --onlyvisible --name 便签 2>/dev/null | wc -l; }
visible_notes_are() { [[ "$(visible_notes)" == "$1" ]]; }

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 visible_notes_are 1 || fail "no welcome note"
xdotool key ctrl+alt+n
wait_until 20 visible_notes_are 2 || fail "the hotkey's note did not appear"
sleep 1

burst=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz
xdotool type --delay 150 "${burst}" &
typist=$!
sleep 3
kill -KILL "${PROGRAM_PID}"
wait "${PROGRAM_PID}" 2>/dev/null || true
kill "${typist}" 2>/dev/null || true
wait "${typist}" 2>/dev/null || true

stored=$(sql "SELECT content FROM notes WHERE deleted = 0 ORDER BY created_at DESC LIMIT 1")
# About 20 keys went in before the kill; at most about 2 s of them (13) may be lost.
[[ -n "${stored}" && "${burst}" == "${stored}"* ]] || fail "stored during the burst: '${stored}'"
(( ${#stored} >= 6 )) || fail "only '${stored}' of the burst was stored"
echo "PASS (${#stored} characters stored)"
