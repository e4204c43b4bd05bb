#!/usr/bin/env bash
# The program a user starts ignores the end-to-end probe variable: its page
# script never runs. The test variant runs the same kind of script, which
# shows the script would have left its mark.
# Usage: test_hooks_absent_test.sh <quillpad> <quillpad-testhooks>
source "$(dirname "$0")/lib.sh"
program=$(realpath "$1")
e2e_begin "$2"

# A probe that renames the note it runs in, so that a run shows in the database.
probe_writing() {
    printf '%s' "
const id = decodeURIComponent(location.hash.slice('#note/'.length));
await window.webkit.messageHandlers.quillpad.postMessage(
    JSON.stringify({ command: 'save_note_content_cmd', args: { id, content: '$1' } }));
return 'written';"
}
content_is() { [[ "$(sql "SELECT content FROM notes WHERE deleted = 0")" == "$1" ]]; }

! grep -q -a QUILLPAD_E2E_PROBE_SCRIPT "${program}" || fail "${program} carries the probe hook"

QUILLPAD_E2E_PROBE_SCRIPT=$(probe_writing probe-ran-in-the-test-variant) start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 content_is probe-ran-in-the-test-variant || fail "the test variant did not run the probe"
stop_program

QUILLPAD_BIN="${program}"
QUILLPAD_E2E_PROBE_SCRIPT=$(probe_writing probe-ran-in-the-program) start_program
wait_for_visible_window 便签 >/dev/null
# The variant's probe ran within moments of its window showing; give this one ample time.
sleep 5
program_running || fail "program ended"
content_is probe-ran-in-the-test-variant || fail "the program ran the probe: $(sql "SELECT content FROM notes")"
! grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "the program printed a probe result"
echo "PASS"
