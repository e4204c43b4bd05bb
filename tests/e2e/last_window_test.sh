#!/usr/bin/env bash
# Deleting the only note destroys the program's last window, and the program
# then ends with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

export QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args }));
await new Promise(settle => setTimeout(settle, 1500));  // let the window show first
const notes = JSON.parse(await call("list_notes_cmd", {}));
await call("delete_note_cmd", { id: notes[0].id });
return notes.length;'
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 sh -c "! kill -0 ${PROGRAM_PID}" || fail "program still running after its last window went away"
status=0
wait "${PROGRAM_PID}" || status=$?
[[ "${status}" == 0 ]] || fail "exit code ${status}"
[[ -z "$(sql "SELECT id FROM notes WHERE deleted = 0")" ]] || fail "the note was not deleted"
echo "PASS"
