#!/usr/bin/env bash
# A see-through note stays evenly see-through: no trace of a panel once the
# panel has closed, and no opaque patch where text is being typed or where a
# header button is hovered (the page paints opaque, the window carries the
# opacity).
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

card=$(pixel 300 440)  # below where the panel opens and the text goes
[[ "${card}" != "#FFF7C2" ]] || fail "the note is drawn opaque at 60 %"
panel_area_share() { colour_share 200 200 180 150 "$1"; }

# The dark panel is as see-through as the rest of the window: it shows as
# most of its area no longer having the card's colour.
panel_open() { awk -v s="$(panel_area_share "${card}")" 'BEGIN { exit !(s < 0.3) }'; }

xdotool mousemove 345 164 click 1  # the colour button in the header
wait_until 5 panel_open || fail "the colour panel did not open over the card"
xdotool mousemove 300 300  # into the panel
sleep 0.3
xdotool mousemove 300 450  # out of it: the panel closes
sleep 1
share=$(panel_area_share "${card}")
awk -v s="${share}" 'BEGIN { exit !(s > 0.97) }' ||
    fail "the closed panel left a trace: ${share} of its area has the card's colour ${card}"

# The see-through corners outside the rounded card keep showing the desktop:
# the shadows of the card and of the panel must not pile up there.
desktop=$(pixel 100 100)
for corner in "149 149" "446 149" "149 486" "446 486"; do
    [[ "$(pixel ${corner})" == "${desktop}" ]] ||
        fail "the corner at ${corner} reads $(pixel ${corner}), not the desktop's ${desktop}"
done

# Looked at while the keys still arrive: the typed lines keep the card's
# see-through colour around their letters, and none of it is the opaque card.
see_through() {  # shot x y w h what
    local kept opaque
    kept=$(colour_share_in "$1" "$2" "$3" "$4" "$5" "${card}")
    opaque=$(colour_share_in "$1" "$2" "$3" "$4" "$5" '#FFF7C2')
    awk -v k="${kept}" -v o="${opaque}" 'BEGIN { exit !(k > 0.7 && o < 0.02) }' ||
        fail "$6: ${kept} of the area is see-through ${card}, ${opaque} opaque (${1##*/})"
}
click_to_focus "${window}" 300 300
xdotool type --delay 30 "typed while looked at" &
typing=$!
sleep 0.5
import -window root "${E2E_DIR}/typing-1.png"
wait "${typing}"
xdotool key Return
xdotool type --delay 30 "a second line of text" &
typing=$!
sleep 0.4
import -window root "${E2E_DIR}/typing-2.png"
wait "${typing}"
see_through "${E2E_DIR}/typing-1.png" 158 184 180 22 "the first line while typing"
see_through "${E2E_DIR}/typing-2.png" 158 184 180 46 "both lines while typing"

# A hovered header button lights up itself; the rest of the header stays
# see-through, after the pointer passed over another button too.
xdotool mousemove 345 164
sleep 0.2
xdotool mousemove 320 164
sleep 0.3
import -window root "${E2E_DIR}/hover.png"
see_through "${E2E_DIR}/hover.png" 150 152 175 6 "the header above its buttons while one is hovered"
see_through "${E2E_DIR}/hover.png" 150 184 180 46 "the typed lines while a header button is hovered"
echo "PASS"
