#!/usr/bin/env bash
# A note folded at the screen edge when the program ends comes back folded,
# as the same strip at the same place, and unfolds to its rectangle when
# pointed at.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
window=$(wait_for_visible_window 便签)
[[ "$(geometry_of "${window}")" == "148,148 300x340" ]] || fail "welcome note at $(geometry_of "${window}")"
sleep 1  # the page has drawn its header
note_row() { sql "SELECT x, y, width, height, ifnull(edge, '-'), collapsed FROM notes"; }
row_is() { [[ "$(note_row)" == "$1" ]]; }
drag 190 163 50 163  # the note's left side ends 8 px from the screen edge
wait_until 10 row_is "0.0|198.0|8.0|240.0|left|1" || fail "not docked left: $(note_row)"
stop_program

xdotool mousemove 640 700  # away from the strip
start_program
window=$(wait_for_visible_window 便签)
wait_until 10 geometry_is "${window}" "0,198 8x240" || fail "came back at $(geometry_of "${window}")"
sleep 2  # no later resize to the minimum size
geometry_is "${window}" "0,198 8x240" || fail "the strip became $(geometry_of "${window}")"
row_is "0.0|198.0|8.0|240.0|left|1" || fail "stored as $(note_row)"
import -window root "${E2E_DIR}/strip.png"
xdotool mousemove 3 300
sleep 0.15
xdotool mousemove 100 300
wait_until 10 geometry_is "${window}" "8,148 300x340" || fail "not unfolded: $(geometry_of "${window}")"
echo "PASS"
