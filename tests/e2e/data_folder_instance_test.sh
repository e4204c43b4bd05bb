#!/usr/bin/env bash
# One instance per data folder: a start on the same folder is handed to the
# running instance however the environment spells it (no runtime folder,
# another runtime folder, the folder or HOME reached through a symlink); a
# start on another data folder runs beside it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_program
first=${PROGRAM_PID}
wait_for_visible_window 便签 >/dev/null
wait_until 10 note_count_is 1 || fail "the first start stored no welcome note"

ln -s "${XDG_CONFIG_HOME}" "${E2E_DIR}/config-link"
mkdir -p "${E2E_DIR}/home-real"
ln -s "${XDG_CONFIG_HOME}" "${E2E_DIR}/home-real/.config"
ln -s "${E2E_DIR}/home-real" "${E2E_DIR}/home-link"
mkdir -p "${E2E_DIR}/other-runtime" && chmod 700 "${E2E_DIR}/other-runtime"

# Each of these would run a second full instance on the same database if the
# guard followed the environment: it would still be running when timed out.
starts=(
    "env -u XDG_RUNTIME_DIR"
    "env XDG_RUNTIME_DIR=${E2E_DIR}/other-runtime"
    "env -u XDG_RUNTIME_DIR XDG_CONFIG_HOME=${E2E_DIR}/config-link"
    "env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME HOME=${E2E_DIR}/home-link"
)
notes=1
for start in "${starts[@]}"; do
    code=0
    timeout 10 ${start} "${QUILLPAD_BIN}" >>"${E2E_DIR}/again.log" 2>&1 || code=$?
    [[ ${code} == 0 ]] || fail "'${start}' ended with ${code} instead of handing over"
    notes=$((notes + 1))
    wait_until 10 note_count_is ${notes} || fail "'${start}' opened no note in the running instance"
done
program_running || fail "the running instance ended"
openers=$(fuser "${DB}" 2>/dev/null | wc -w)
[[ ${openers} == 1 ]] || fail "${openers} processes hold the database"

# Another HOME is another data folder: its own instance, beside the first.
mkdir -p "${E2E_DIR}/other-home"
env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME HOME="${E2E_DIR}/other-home" \
    "${QUILLPAD_BIN}" >"${E2E_DIR}/other.log" 2>&1 &
other=$!
E2E_PIDS+=("${other}")
other_db="${E2E_DIR}/other-home/.config/com.vexmora.quillpad/quillpad.db"
wait_until 30 test -s "${other_db}" || fail "the start on another HOME did not run: $(cat "${E2E_DIR}/other.log")"
wait_until 20 visible_window_count_is 便签 $((notes + 1)) || fail "the other instance showed no note"
kill -0 "${other}" || fail "the start on another HOME ended"
program_running || fail "the first instance ended"
[[ "$(fuser "${DB}" 2>/dev/null | tr -d ' ')" == "${first}" ]] || fail "the first database changed hands"
echo "PASS"
