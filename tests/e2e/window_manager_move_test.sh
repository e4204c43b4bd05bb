#!/usr/bin/env bash
# A note moved with the window manager (openbox's Alt+drag) right after the
# program placed and showed it, and then resized with it (Alt+right-drag),
# keeps its new rectangle in the database.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

note_rect() { sql "SELECT x, y, width, height FROM notes"; }
rect_is() { [[ "$(note_rect)" == "$1" ]]; }

alt_drag() {  # button, from x y to x y
    xdotool keydown alt mousemove "$2" "$3" mousedown "$1"
    sleep 0.1
    xdotool mousemove $((($2 + $4) / 2)) $((($3 + $5) / 2))
    sleep 0.1
    xdotool mousemove "$4" "$5"
    sleep 0.1
    xdotool mouseup "$1" keyup alt
}

start_program
window=$(wait_for_visible_window 便签)
# At once: the program's own placement and show are well under a second old.
alt_drag 1 300 400 500 450
wait_until 5 geometry_is "${window}" "348,198 300x340" || fail "moved to $(geometry_of "${window}")"
wait_until 5 rect_is "348.0|198.0|300.0|340.0" || fail "move not stored: $(note_rect)"

alt_drag 3 600 500 660 540  # the lower right quarter: openbox pulls that corner
wait_until 5 geometry_is "${window}" "348,198 360x380" || fail "resized to $(geometry_of "${window}")"
wait_until 5 rect_is "348.0|198.0|360.0|380.0" || fail "resize not stored: $(note_rect)"
echo "PASS"
