#!/usr/bin/env bash
# A note left alone sleeps: its web view goes (and with the last one the web
# process), its window keeps showing the note as it was. Pointed at, it wakes, and keys typed straight away are all
# stored, in order; a click that woke it acts. A docked strip sleeps as a
# strip and unfolds when pointed at.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export QUILLPAD_SLEEP_AFTER_SECONDS=3

start_program
window=$(wait_for_visible_window 便签)
[[ "$(geometry_of "${window}")" == "148,148 300x340" ]] || fail "welcome note at $(geometry_of "${window}")"
xdotool mousemove 900 600  # away from the note
sleep 1.5
import -window root "${E2E_DIR}/awake.png"
wait_until 20 grep -q "note-.* asleep" "${DATA_DIR}"/logs/quillpad.log.* || fail "the note did not sleep"
sleep 0.5
import -window root "${E2E_DIR}/asleep.png"
geometry_is "${window}" "148,148 300x340" || fail "asleep at $(geometry_of "${window}")"
# Its only note asleep, the program needs no web process.
no_web_process() { [[ -z "$(pgrep -f WebKitWebProcess -P "${PROGRAM_PID}")" ]]; }
wait_until 10 no_web_process || fail "the web process still runs with every note asleep"

# The same picture, up to anti-aliasing noise.
differing=$(compare -metric AE -fuzz 6% -extract 300x340+148+148 "${E2E_DIR}/awake.png" "${E2E_DIR}/asleep.png" null: 2>&1 || true)
((${differing%%.*} < 300)) || fail "the sleeping note looks different: ${differing} pixels differ"

# Pointed at and typed into at once: the keys wait for the page.
before=$(sql "SELECT content FROM notes")
xdotool mousemove 300 300
xdotool type --delay 20 "woken keys"
content_ends_typed() { [[ "$(sql "SELECT content FROM notes")" == "${before}woken keys" ]]; }
wait_until 10 content_ends_typed || fail "stored: $(sql "SELECT content FROM notes" | tail -c 60)"
grep -q "note-.* woken" "${DATA_DIR}"/logs/quillpad.log.* || fail "no woken note in the log"
import -window root "${E2E_DIR}/woken.png"

# A click that wakes the note acts once its page is there: the colour
# button opens its panel.
asleep_count() { log_count "note-.* asleep"; }
asleep_more_than() { (($(asleep_count) > $1)); }
slept=$(asleep_count)
xdotool mousemove 900 600
wait_until 20 asleep_more_than "${slept}" || fail "the note did not sleep again"
xdotool mousemove 345 164 click 1
panel_open() { awk -v s="$(colour_share 200 200 180 150 '#181E2A')" 'BEGIN { exit !(s > 0.5) }'; }
wait_until 10 panel_open || fail "the click that woke the note did not open the colour panel"
import -window root "${E2E_DIR}/clicked.png"
xdotool mousemove 300 300  # into the panel
sleep 0.3
xdotool mousemove 300 450  # out of it: it closes (an open panel keeps the note awake)
sleep 1

# A docked strip sleeps as the strip and unfolds when pointed at.
slept=$(asleep_count)
drag 190 163 50 163
wait_until 10 geometry_is "${window}" "0,198 8x240" || fail "not docked: $(geometry_of "${window}")"
xdotool mousemove 900 600
wait_until 20 asleep_more_than "${slept}" || fail "the strip did not sleep"
geometry_is "${window}" "0,198 8x240" || fail "the sleeping strip is at $(geometry_of "${window}")"
# Pointed at and left at once: it unfolds as it wakes and folds again.
folds=$(log_count "folding note-")
folded_again() { (($(log_count "folding note-") > folds)); }
slept=$(asleep_count)
xdotool mousemove 3 300
sleep 0.05
xdotool mousemove 900 600
wait_until 10 folded_again || fail "left at once, the woken strip did not fold again: $(geometry_of "${window}")"
wait_until 10 geometry_is "${window}" "0,198 8x240" || fail "folded again at $(geometry_of "${window}")"
wait_until 20 asleep_more_than "${slept}" || fail "the strip did not sleep again"
xdotool mousemove 3 300
sleep 0.15
xdotool mousemove 100 300
wait_until 10 geometry_is "${window}" "8,148 300x340" || fail "not unfolded: $(geometry_of "${window}")"
echo "PASS"
