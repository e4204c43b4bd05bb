#!/usr/bin/env bash
# A first start shows the amber welcome note at its first-note place and stores it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
window=$(wait_for_visible_window 便签)

read -r x y < <(xdotool getwindowgeometry "${window}" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
[[ "${x} ${y}" == "148 148" ]] || fail "welcome window at ${x},${y}, expected 148,148"
read -r w h < <(xdotool getwindowgeometry "${window}" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[[ "${w}x${h}" == "300x340" ]] || fail "welcome window is ${w}x${h}, expected 300x340"

welcome_row() {
    sql "SELECT color, x, y, width, height FROM notes
         WHERE deleted = 0 AND content LIKE '欢迎使用Tacklo Quillpad！%'" | grep -x 'amber|148.0|148.0|300.0|340.0'
}
wait_until 10 welcome_row || fail "welcome note not stored as amber 300x340 at 148,148: $(sql 'SELECT color,x,y,width,height,substr(content,1,12) FROM notes')"

# The page paints the note card in the amber scheme's background, at the
# latest a frame or two after the window is mapped.
wait_until 5 welcome_card_is_amber || fail "note card is not amber (share $(colour_share 160 260 276 200 '#FFF7C2'))"

program_running || fail "program ended"
echo "PASS"
