#!/usr/bin/env bash
# A note dragged by its page (a press starts the system's move loop) and one
# moved by the window manager both store their new rectangle, and the next
# start puts the note back there.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"

start_with_welcome_note
window=${NOTE_WINDOW}
id=$(sql "SELECT id FROM notes")
[[ "$(stored_rect "${id}")" == "148,148 300x340" ]] || fail "the welcome note is stored at $(stored_rect "${id}")"

drag 190 163 500 300  # by the header: 310 right, 137 down
wait_until 10 geometry_is "${window}" "458,285 300x340" || fail "the drag left the note at $(geometry_of "${window}")"
webview2_logged '.event == "press"' || fail "the press did not reach the note's page"
wait_until 10 stored_rect_is "${id}" "458,285 300x340" || fail "the dragged note is stored at $(stored_rect "${id}")"

xdotool windowmove "${window}" 600 400
wait_until 10 stored_rect_is "${id}" "600,400 300x340" || fail "the moved note is stored at $(stored_rect "${id}")"

stop_program
start_win_program
window=$(wait_for_window_titled 便签)
wait_until 10 geometry_is "${window}" "600,400 300x340" || fail "the note came back at $(geometry_of "${window}")"
echo PASS
