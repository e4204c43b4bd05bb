#!/usr/bin/env bash
# A second start hands over to the running program and ends at once with
# code 0, before it makes a browser of its own; the running program answers
# with a new note window, and keeps running.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"

start_with_welcome_note
wait_until 10 shown_note_count_is 1 || fail "the first run shows $(shown_notes | grep -c .) notes"
primary=$(webview2_lines '.call == "CreateCoreWebView2EnvironmentWithOptions"' | jq -r .pid)

code=0
run_win_program 30 || code=$?
[[ "${code}" == 0 ]] || fail "the second start ended with ${code}"
program_running || fail "the running program ended"
wait_until 20 note_count_is 2 || fail "the second start made no note: $(live_note_count) notes"
wait_until 20 shown_note_count_is 2 || fail "the new note is not shown: $(shown_notes)"
browsers=$(webview2_lines '.call == "CreateCoreWebView2EnvironmentWithOptions"' | jq -r .pid | sort -u)
[[ "${browsers}" == "${primary}" ]] || fail "the second start made a browser of its own (processes ${browsers//$'\n'/ })"
echo PASS
