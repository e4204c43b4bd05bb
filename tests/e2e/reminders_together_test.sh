#!/usr/bin/env bash
# Twenty reminders due in the same second all come up about on time, none
# waiting for the one before, and their windows do not sit on top of one
# another. Prints when the first and the last window appeared.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
WAIT_MAPPED="$(dirname "${QUILLPAD_BIN}")/bench/wait_mapped"
[[ -x "${WAIT_MAPPED}" ]] || fail "no ${WAIT_MAPPED} (build with -DQUILLPAD_BUILD_BENCH=ON)"
readonly COUNT=20

start_program
wait_for_visible_window 便签 >/dev/null
stop_program

# Due on a whole second a little after the start-up has settled.
due_s=$(( $(date +%s) + 14 ))
now=$(date +%s%3N)
for i in $(seq 1 ${COUNT}); do
    sql "INSERT INTO notes (id, content, created_at, updated_at, x, y, width, height, remind_at, remind_fired)
         VALUES (printf('%024d', ${i}), '提醒 ${i}', ${now} + ${i}, ${now}, $((40 + i * 10)), $((40 + i * 10)),
         240, 200, ${due_s}000, 0)"
done
start_program
wait_until 30 visible_window_count_is 便签 $((COUNT + 1)) || fail "the notes did not come up"
(( $(date +%s) < due_s - 2 )) || fail "start-up took too long to measure the reminders"

"${WAIT_MAPPED}" 便签提醒 1 40 >"${E2E_DIR}/first.txt" 2>&1 &
first_waiter=$!
"${WAIT_MAPPED}" 便签提醒 ${COUNT} 40 >"${E2E_DIR}/last.txt" 2>&1 &
last_waiter=$!
wait "${first_waiter}" || fail "the first reminder window never mapped: $(cat "${E2E_DIR}/first.txt")"
wait "${last_waiter}" || fail "not every reminder window mapped: $(cat "${E2E_DIR}/last.txt")"
first_late=$(( $(tail -n1 "${E2E_DIR}/first.txt") - due_s * 1000 ))
last_late=$(( $(tail -n1 "${E2E_DIR}/last.txt") - due_s * 1000 ))
echo "${COUNT} reminders due together: first window ${first_late} ms, last ${last_late} ms after their time"

# Distinct places, stacked upwards from the corner.
mapfile -t places < <(for w in $(xdotool search --onlyvisible --name 便签提醒); do echo "$(geometry_of "${w}")"; done | sort -u)
(( ${#places[@]} == COUNT )) || fail "the reminder windows share places: ${places[*]}"
(( last_late <= 1000 )) || fail "the last of ${COUNT} reminder windows came ${last_late} ms after its time"
echo "PASS"
