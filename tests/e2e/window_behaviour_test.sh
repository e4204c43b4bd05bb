#!/usr/bin/env bash
# Dragging a note by its header moves the window and stores the place; the
# window manager's close only hides the note; the global hotkey makes a new note,
# whose page shares the first page's web process.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
window=$(wait_for_visible_window 便签)
position_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1,\2/p'; }
[[ "$(position_of "${window}")" == "148,148" ]] || fail "welcome note at $(position_of "${window}")"
sleep 1  # the page has drawn its header

# Press in the header's drag area, move, release.
xdotool mousemove 190 163 mousedown 1
sleep 0.3
xdotool mousemove 250 200
sleep 0.2
xdotool mousemove 390 263
sleep 0.3
xdotool mouseup 1
wait_until 5 test "$(position_of "${window}")" == "348,248" || fail "drag left the note at $(position_of "${window}")"
wait_until 5 sql_has_row "SELECT 1 FROM notes WHERE x = 348 AND y = 248" || fail "dragged place not stored: $(sql 'SELECT x, y FROM notes')"

click_to_focus "${window}" 498 460  # into the text, below the header
xdotool key alt+F4
wait_until 5 sh -c "! xdotool search --onlyvisible --name 便签" || fail "close request did not hide the note"
program_running || fail "program ended on a close request"
[[ -n "$(sql "SELECT id FROM notes WHERE deleted = 0")" ]] || fail "close request deleted the note"

xdotool key ctrl+alt+n
new_window=$(wait_for_visible_window 便签 10)
[[ "$(position_of "${new_window}")" == "376,276" ]] || fail "hotkey note at $(position_of "${new_window}")"

# Every note page lives in the one web process of the first view.
web_processes=$(pgrep -P "${PROGRAM_PID}" -x WebKitWebProces | tr '\n' ' ')
[[ "${web_processes}" =~ ^[0-9]+\ $ ]] || fail "note pages in web processes: ${web_processes:-none}"
echo "PASS"
