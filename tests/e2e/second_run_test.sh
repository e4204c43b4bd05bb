#!/usr/bin/env bash
# A second start restores the stored note and creates no further welcome note;
# the socket and lock files the ended first run left behind do not stop it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 sql_has_row "SELECT 1 FROM notes WHERE width IS NOT NULL" || fail "first run stored no note"
first_id=$(sql "SELECT id FROM notes WHERE deleted = 0")
stop_program
socket=$(sed -n 's/.*single-instance: holding .*, listening on //p' "${PROGRAM_LOG}" | head -n1)
[[ -S "${socket}" ]] || fail "the first run left no socket file (${socket})"
[[ -f "${DATA_DIR}/instance.lock" ]] || fail "the first run left no lock file"

start_program
wait_for_visible_window 便签 >/dev/null
sleep 2  # the welcome check runs right after the windows are restored
live_ids=$(sql "SELECT id FROM notes WHERE deleted = 0")
[[ "${live_ids}" == "${first_id}" ]] || fail "expected only note ${first_id}, found: ${live_ids}"
program_running || fail "program ended"
echo "PASS"
