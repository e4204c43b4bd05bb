#!/usr/bin/env bash
# Starting the program while it runs hands the start to the running instance:
# the new process ends with code 0 at once and the running one opens a note.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 note_count_is 1 || fail "the first start stored no welcome note"

# A handover is quick; a primary that did not answer would keep the new
# process at least 5 s before it gave up on it.
code=0
start_again 3 || code=$?
[[ ${code} == 0 ]] || fail "second start ended with ${code}"
wait_until 10 note_count_is 2 || fail "expected one new note, found $(live_note_count) notes"
wait_until 10 visible_window_count_is 便签 2 || fail "the new note's window did not open"
program_running || fail "the running instance ended"

# Five at once: the gate lets them talk one by one and each gets its note.
pids=()
for _ in 1 2 3 4 5; do
    start_again 20 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    code=0
    wait "${pid}" || code=$?
    [[ ${code} == 0 ]] || fail "one of five starts ended with ${code}"
done
wait_until 15 note_count_is 7 || fail "expected 7 notes after five more starts, found $(live_note_count)"
sleep 1
note_count_is 7 || fail "more notes than starts: $(live_note_count)"
program_running || fail "the running instance ended"
! grep -q "taking over" "${E2E_DIR}/again.log" || fail "a healthy primary was taken over: $(cat "${E2E_DIR}/again.log")"

# A start stopped while it holds the notify gate: the next one waits its time
# for the gate, then sends without it; the healthy primary is never ended.
exec {gate}>"${DATA_DIR}/instance-gate.lock"
flock -n "${gate}" || fail "the gate was not free"
code=0
start_again 20 || code=$?
[[ ${code} == 0 ]] || fail "the start beside a held gate ended with ${code}"
wait_until 10 note_count_is 8 || fail "the start beside a held gate opened no note"
program_running || fail "a busy gate ended the healthy primary"
grep -q "notify gate busy" "${E2E_DIR}/again.log" || fail "no line about the busy gate"
exec {gate}>&-
echo "PASS"
