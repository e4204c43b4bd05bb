#!/usr/bin/env bash
# A running instance whose main loop no longer answers is replaced when it is
# this very program, and left alone when it is another program's process.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Another copy of the program, in another folder, hung.
mkdir -p "${E2E_DIR}/elsewhere"
other_copy="${E2E_DIR}/elsewhere/$(basename "${QUILLPAD_BIN}")"
cp "${QUILLPAD_BIN}" "${other_copy}"
"${other_copy}" >"${E2E_DIR}/other.log" 2>&1 &
other=$!
E2E_PIDS+=("${other}")
wait_for_visible_window 便签 >/dev/null
wait_until 10 note_count_is 1 || fail "the other copy stored no welcome note"
kill -STOP "${other}"
code=0
start_again 40 || code=$?
[[ ${code} == 0 ]] || fail "the start beside a hung other copy ended with ${code}"
process_gone "${other}" && fail "the other program's process was ended"
grep -q "refusing to terminate pid ${other} (${other_copy} != ${QUILLPAD_BIN})" "${E2E_DIR}/again.log" ||
    fail "no refusal line: $(cat "${E2E_DIR}/again.log")"
kill -KILL "${other}"
wait "${other}" || true  # returns once every thread is gone, with the lock and windows
wait_until 10 visible_window_count_is 便签 0 || fail "the other copy's window stayed"

# This program, hung: the next start ends it and runs in its place.
start_program
hung=${PROGRAM_PID}
wait_for_visible_window 便签 >/dev/null
kill -STOP "${hung}"
start_program
wait_until 30 process_gone "${hung}" || fail "the hung primary was not ended"
grep -q "terminating hung/zombie primary pid ${hung}" "${PROGRAM_LOG}" || fail "no termination line"
wait_for_visible_window 便签 >/dev/null
program_running || fail "the new primary ended"
# It is the primary now: a further start is handed to it and ends. One that
# took it for hung would wait out its answer and run on in its place.
before=$(live_note_count)
earlier_lines=$(wc -l <"${E2E_DIR}/again.log")
code=0
start_again 30 || code=$?
[[ ${code} == 0 ]] || fail "a start after the takeover ended with ${code}"
! tail -n +$((earlier_lines + 1)) "${E2E_DIR}/again.log" | grep -q "primary unresponsive" || fail "the start after the takeover found the primary hung"
program_running || fail "the new primary ended after a further start"
wait_until 10 note_count_is $((before + 1)) || fail "the new primary opened no note"
echo "PASS"
