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

now=$(date +%s%3N)
for i in $(seq 1 ${COUNT}); do
    sql "INSERT INTO notes (id, content, created_at, updated_at, x, y, width, height, remind_at, remind_fired)
         VALUES (printf('%024d', ${i}), '提醒 ${i}', ${now} + ${i}, ${now}, $((40 + i * 10)), $((40 + i * 10)),
         240, 200, NULL, 0)"
done

# Arms every reminder for a whole second `lead` seconds ahead and starts the
# program; fails when its notes were not all up 2 s before that second.
start_armed() {
    local lead=$1
    due_s=$(( $(date +%s) + lead ))
    sql "UPDATE notes SET remind_at = ${due_s}000, remind_fired = 0 WHERE content LIKE '提醒 %'"
    start_program
    wait_until "${lead}" visible_window_count_is 便签 $((COUNT + 1)) && (( $(date +%s) < due_s - 2 ))
}

# Due a little after the start-up has settled; a slow machine gets a longer
# lead rather than a measurement of its start-up.
armed=0
for lead in 14 30 60; do
    start_armed "${lead}" && { armed=1; break; }
    echo "the notes took more than $((lead - 2)) s to come up: again with a longer lead"
    stop_program
done
(( armed )) || fail "the notes did not come up within a minute"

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
