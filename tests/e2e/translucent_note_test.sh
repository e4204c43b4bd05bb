#!/usr/bin/env bash
# A see-through note keeps no trace of a panel once the panel has closed.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
wait_for_visible_window 便签 >/dev/null
stop_program
sql "UPDATE notes SET opacity = 0.6, content = ''"
xcompmgr >/dev/null 2>&1 &
E2E_PIDS+=($!)
start_program
window=$(wait_for_visible_window 便签)
[[ "$(xdotool getwindowgeometry "${window}" | grep -o 'Position: [0-9,]*')" == "Position: 148,148" ]] ||
    fail "note not at 148,148"
sleep 1  # the page has drawn itself

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1; }
card=$(pixel 300 440)  # below where the panel opens
panel_area_share() { colour_share 200 200 180 150 "$1"; }

panel_open() { awk -v s="$(panel_area_share '#181E2A')" 'BEGIN { exit !(s > 0.5) }'; }

xdotool mousemove 345 164 click 1  # the colour button in the header
wait_until 5 panel_open || fail "the colour panel did not open over the card"
xdotool mousemove 300 300  # into the panel
sleep 0.3
xdotool mousemove 300 450  # out of it: the panel closes
sleep 1
share=$(panel_area_share "${card}")
awk -v s="${share}" 'BEGIN { exit !(s > 0.97) }' ||
    fail "the closed panel left a trace: ${share} of its area has the card's colour ${card}"
echo "PASS"
