#!/usr/bin/env bash
# A note dropped at the left screen edge folds into an 8 x 240 strip; the
# pointer entering the strip unfolds it to the remembered rectangle, and a
# pointer that left before the note unfolded folds it again; dragged
# to the middle it undocks; closed by the window manager it hides, and
# showing all notes brings it back where it was. Docked at the right edge it
# unfolds and stays unfolded.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Stands in for the tray's "show all": once the first page is hidden, ask the
# core to show every note again.
export QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args }));
const until = async (done) => {
    for (let i = 0; i < 1200 && !done(); i++) await new Promise(r => setTimeout(r, 100));
};
await until(() => !document.hidden);
await until(() => document.hidden);
if (!document.hidden) return "never hidden";
await new Promise(r => setTimeout(r, 300));
return JSON.parse(await call("show_all_notes_cmd", {}));'

start_program
window=$(wait_for_visible_window 便签)
note_row() { sql "SELECT x, y, width, height, ifnull(edge, '-'), collapsed, ifnull(ox, '-'), ifnull(oy, '-') FROM notes"; }
row_is() { [[ "$(note_row)" == "$1" ]]; }
[[ "$(geometry_of "${window}")" == "148,148 300x340" ]] || fail "welcome note at $(geometry_of "${window}")"
sleep 1  # the page has drawn its header

# Waits for the note's row and its window's geometry; says what when either is off.
expect_note() {  # row geometry what
    wait_until 10 row_is "$1" || fail "$3: $(note_row)"
    wait_until 10 geometry_is "${window}" "$2" || fail "$3: window at $(geometry_of "${window}")"
}

hover_strip() {  # enters the strip at x1 y1, then moves on to x2 y2 in the note's place
    xdotool mousemove "$1" "$2"
    sleep 0.15
    xdotool mousemove "$3" "$4"
}

drag 190 163 50 163  # the note's left side ends 8 px from the screen edge
expect_note "0.0|198.0|8.0|240.0|left|1|8.0|148.0" "0,198 8x240" "not docked left"

# Pointed at and left at once, away from where the note unfolds: no pointer
# leave reaches the unfolded note, and it folds again by itself.
folded_more_than() { (($(log_count "folding note-") > $1)); }
folds=$(log_count "folding note-")
xdotool mousemove 3 300
sleep 0.05
xdotool mousemove 3 700
wait_until 10 folded_more_than "${folds}" || fail "not folded again: $(note_row)"
expect_note "0.0|198.0|8.0|240.0|left|1|8.0|148.0" "0,198 8x240" "not folded again"

hover_strip 3 300 100 300
expect_note "8.0|148.0|300.0|340.0|left|0|8.0|148.0" "8,148 300x340" "not expanded"

drag 50 163 650 363
wait_until 10 row_is "608.0|348.0|300.0|340.0|-|0|8.0|148.0" || fail "not undocked: $(note_row)"

click_to_focus "${window}" 758 560  # into the text, below the header
xdotool key alt+F4
wait_until 10 sh -c "! xdotool search --onlyvisible --name 便签" || fail "close request did not hide the note"
wait_until 20 grep -q '^quillpad-e2e-probe: null' "${PROGRAM_LOG}" || fail "show-all was not called: $(grep probe "${PROGRAM_LOG}")"
shown=$(wait_for_visible_window 便签 10)
[[ "$(geometry_of "${shown}")" == "608,348 300x340" ]] || fail "shown again at $(geometry_of "${shown}")"

# Dropped at the right edge partly off screen: it unfolds whole on the
# screen (its right side at the edge) and stays unfolded while the pointer
# rests on it; the remembered rectangle stays as it was dropped.
drag 650 363 1160 363
expect_note "1272.0|398.0|8.0|240.0|right|1|1118.0|348.0" "1272,398 8x240" "not docked right"
hover_strip 1276 500 1200 500
wait_until 10 row_is "980.0|348.0|300.0|340.0|right|0|1118.0|348.0" || fail "not unfolded on screen: $(note_row)"
[[ "$(geometry_of "${shown}")" == "980,348 300x340" ]] || fail "unfolded at $(geometry_of "${shown}")"
sleep 1
row_is "980.0|348.0|300.0|340.0|right|0|1118.0|348.0" || fail "folded again by itself: $(note_row)"
echo "PASS"
