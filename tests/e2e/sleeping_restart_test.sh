#!/usr/bin/env bash
# A note that slept before the program ended comes back from its picture:
# shown without a web page (no web process runs), looking as it did, and
# woken by the pointer. A note changed since its picture starts awake.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export QUILLPAD_SLEEP_AFTER_SECONDS=3

start_program
window=$(wait_for_visible_window 便签)
xdotool mousemove 900 600
wait_until 20 grep -q "note-.* asleep" "${DATA_DIR}"/logs/quillpad.log.* || fail "the note did not sleep"
sleep 0.5
import -window root "${E2E_DIR}/before.png"
stop_program
[[ -n "$(ls "${DATA_DIR}"/cache/pictures/*.png 2>/dev/null)" ]] || fail "no picture kept"
[[ "$(stat -c %a "${DATA_DIR}/cache/pictures")" == 700 ]] || fail "the picture folder is not private"

web_processes() { pgrep -f WebKitWebProcess -P "${PROGRAM_PID}" | wc -l; }
pages_asked() { log_count "get_note_cmd"; }
asked_before=$(pages_asked)
start_program
window=$(wait_for_visible_window 便签)
sleep 1.5
import -window root "${E2E_DIR}/from-picture.png"
[[ "$(pages_asked)" == "${asked_before}" ]] || fail "a page was loaded for a note with a picture"
[[ "$(web_processes)" == 0 ]] || fail "a web process runs for notes that all sleep"
differing=$(compare -metric AE -fuzz 6% -extract 300x340+148+148 "${E2E_DIR}/before.png" "${E2E_DIR}/from-picture.png" null: 2>&1 || true)
((${differing%%.*} < 300)) || fail "the note from its picture looks different: ${differing} pixels differ"

xdotool mousemove 300 300
wait_until 10 grep -q "note-.* woken" "${DATA_DIR}"/logs/quillpad.log.* || fail "pointed at, the note did not wake"
(($(pages_asked) > asked_before)) || fail "woken without its page"
stop_program

# Changed while the program was not running: the picture no longer shows it.
sql "UPDATE notes SET color = 'blue'"
asked_before=$(pages_asked)
start_program
wait_for_visible_window 便签 >/dev/null
asked_more() { (($(pages_asked) > asked_before)); }
wait_until 10 asked_more || fail "a changed note started from its old picture"
echo "PASS"
