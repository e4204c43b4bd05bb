#!/usr/bin/env bash
# "打开便签" of a reminder whose note is folded at a screen edge unfolds the
# note, and the note stays unfolded although the pointer is not over it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

now_ms() { date +%s%3N; }
note_row() { sql "SELECT x, y, width, height, ifnull(edge, '-'), collapsed FROM notes"; }
row_is() { [[ "$(note_row)" == "$1" ]]; }

start_program
window=$(wait_for_visible_window '^便签$')
wait_until 10 geometry_is "${window}" "148,148 300x340" || fail "welcome note at $(geometry_of "${window}")"
sleep 1  # the page has drawn its header

# Dragged by its header until its left side is 8 px from the screen edge: docked and folded.
xdotool mousemove 190 163 mousedown 1
sleep 0.3
xdotool mousemove 120 163
sleep 0.2
xdotool mousemove 50 163
sleep 0.3
xdotool mouseup 1
xdotool mousemove 700 700
wait_until 10 row_is "0.0|198.0|8.0|240.0|left|1" || fail "not docked and folded: $(note_row)"

sql "UPDATE notes SET remind_at=$(now_ms), remind_fired=0"   # found by the ten-second round
reminder=$(wait_for_visible_window 便签提醒 20)
position=$(geometry_of "${reminder}")
position=${position%% *}
xdotool mousemove $((${position%,*} + 84)) $((${position#*,} + 168)) click 1   # 打开便签
wait_until 10 row_is "8.0|148.0|300.0|340.0|left|0" || fail "打开便签 did not unfold the note: $(note_row)"
wait_until 10 geometry_is "${window}" "8,148 300x340" || fail "unfolded window at $(geometry_of "${window}")"
sleep 2
row_is "8.0|148.0|300.0|340.0|left|0" || fail "the note folded again by itself: $(note_row)"
echo "PASS"
