#!/usr/bin/env bash
# A note dropped at the left screen edge folds into an 8 x 240 strip, its
# web view shrinks with it; the pointer coming into the strip unfolds it (the
# page asks, as ui/src/note does) to the remembered rectangle; dragged to the
# middle it undocks; dropped at the right edge it folds there, and a restart
# brings the strip back folded.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
expand='[{"call": {"channel": "quillpad", "id": 50, "body": {"command": "expand_note_cmd", "args": {"id": "{{id}}"}}}}]'
use_page_script "$(note_page_script | jq -c --argjson expand "${expand}" '.pages[0].on_enter = $expand')"

start_with_welcome_note
window=${NOTE_WINDOW}
id=$(sql "SELECT id FROM notes")
sleep 1
docked_row() { sql "SELECT printf('%d,%d %dx%d', x, y, width, height), ifnull(edge, '-'), collapsed FROM notes"; }
docked_row_is() { [[ "$(docked_row)" == "$1" ]]; }
strip_view_bounds() { webview2_logged '.call == "put_Bounds" and .bounds == [0, 0, 8, 240]'; }

# From the welcome note's place (148,148 300x340), by its header.
drag 190 163 50 163  # the left side ends 8 px from the screen edge
wait_until 10 docked_row_is "0,198 8x240|left|1" || fail "not docked left: $(docked_row)"
wait_until 10 geometry_is "${window}" "0,198 8x240" || fail "the left strip is at $(geometry_of "${window}")"
wait_until 10 strip_view_bounds || fail "the web view did not shrink to the strip"

xdotool mousemove 3 300
wait_until 10 docked_row_is "8,148 300x340|left|0" || fail "not unfolded: $(docked_row)"
wait_until 10 geometry_is "${window}" "8,148 300x340" || fail "unfolded at $(geometry_of "${window}")"

drag 50 163 650 363
wait_until 10 docked_row_is "608,348 300x340|-|0" || fail "not undocked: $(docked_row)"
drag 650 363 1160 363  # partly off the right edge
wait_until 10 docked_row_is "1272,398 8x240|right|1" || fail "not docked right: $(docked_row)"
wait_until 10 geometry_is "${window}" "1272,398 8x240" || fail "the right strip is at $(geometry_of "${window}")"

stop_program
start_win_program
window=$(wait_for_window_titled 便签)
wait_until 10 geometry_is "${window}" "1272,398 8x240" || fail "the strip came back at $(geometry_of "${window}")"
docked_row_is "1272,398 8x240|right|1" || fail "the restart undocked the note: $(docked_row)"
check_double_log_is_clean
echo PASS
