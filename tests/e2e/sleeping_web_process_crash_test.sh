#!/usr/bin/env bash
# A web process that dies while a note sleeps: the awake note's page comes
# back in a new process, the sleeping note sleeps on, showing its picture, and
# wakes as usual when pointed at. A waking note whose web process hangs is
# not left waiting. Ended by a signal while a note sleeps, the
# program asks only the pages it has to store and ends cleanly.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export QUILLPAD_SLEEP_AFTER_SECONDS=3

start_program
first=$(wait_for_visible_window 便签)
wait_until 10 note_count_is 1 || fail "no welcome note stored"
first_label="note-$(sql "SELECT id FROM notes WHERE deleted = 0")"
start_again 3 || fail "the second start (a new note) failed"
wait_until 10 visible_window_count_is 便签 2 || fail "the new note's window did not open"
second=$(xdotool search --onlyvisible --name 便签 | grep -vx "${first}" | head -n1)
xdotool windowmove "${second}" 760 300
sleep 0.5
# The pointer rests on the second note: it stays awake, the first sleeps.
xdotool mousemove 900 450
wait_until 20 grep -q "${first_label} asleep" "${DATA_DIR}"/logs/quillpad.log.* || fail "the first note did not sleep"
sleep 0.5
import -window root "${E2E_DIR}/before-crash.png"

web_process() { pgrep -P "${PROGRAM_PID}" -x WebKitWebProces | head -n1 | grep .; }
wait_until 10 web_process || fail "no web process for the awake note"
dead=$(web_process)
woken_first() { log_count "${first_label} woken"; }
woken_before=$(woken_first)
pages_asked() { log_count "get_note_cmd"; }
asked_before=$(pages_asked)
kill -KILL "${dead}"
wait_until 15 sh -c "pgrep -P ${PROGRAM_PID} -x WebKitWebProces | grep -vx ${dead}" ||
    fail "no new web process after the crash"
asked_again() { (($(pages_asked) > asked_before)); }
wait_until 15 asked_again || fail "the awake note's page did not come back"
sleep 2  # a wake caused by the crash would have happened by now
[[ "$(woken_first)" == "${woken_before}" ]] || fail "the crash woke the sleeping note"
import -window root "${E2E_DIR}/after-crash.png"
differing=$(compare -metric AE -fuzz 6% -extract 300x340+148+148 "${E2E_DIR}/before-crash.png" \
    "${E2E_DIR}/after-crash.png" null: 2>&1 || true)
((${differing%%.*} < 300)) || fail "the sleeping note changed with the crash: ${differing} pixels differ"

xdotool mousemove 300 300
woke() { (($(woken_first) > woken_before)); }
wait_until 10 woke || fail "pointed at after the crash, the sleeping note did not wake"
wait_until 10 welcome_card_is_amber || fail "the woken note's page is not drawn"

asleep_first() { log_count "${first_label} asleep"; }
slept_again() { (($(asleep_first) > slept)); }
put_first_to_sleep() {
    slept=$(asleep_first)
    xdotool mousemove 900 450
    wait_until 20 slept_again || fail "the first note did not sleep again"
}

# A web process that hangs while the note wakes: past the wait for its page
# the process is ended and the note comes up in a new one, not left a picture.
put_first_to_sleep
hung=$(web_process) || fail "no web process for the awake note"
woken_before=$(woken_first)
kill -STOP "${hung}"
xdotool mousemove 300 300
wait_until 60 woke || fail "with a hung web process the waking note never woke"
grep -q "网页进程无响应" "${DATA_DIR}"/logs/quillpad.log.* || fail "the hung web process was not logged"
wait_until 10 welcome_card_is_amber || fail "the note's page is not drawn after the hang"
kill -KILL "${hung}" 2>/dev/null || true

# Back to sleep, then ended by a signal with one page away.
put_first_to_sleep
kill -s TERM "${PROGRAM_PID}"
code=0
wait "${PROGRAM_PID}" || code=$?
[[ ${code} == 0 ]] || fail "SIGTERM ended the program with ${code}"
! grep -q "CRITICAL" "${PROGRAM_LOG}" || fail "$(grep -m1 CRITICAL "${PROGRAM_LOG}")"
[[ ! -s "${DB}-wal" ]] || fail "the database was not closed cleanly"
echo "PASS"
