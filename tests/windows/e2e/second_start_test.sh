#!/usr/bin/env bash
# A second start hands over to the running program and ends at once with
# code 0, before it makes a browser of its own; the running program answers
# with a new note window, and keeps running.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
use_page_script "$(note_page_script)"

start_win_program
wait_for_window_titled 便签 >/dev/null
wait_until 20 sql_has_row "SELECT 1 FROM notes WHERE width IS NOT NULL" || fail "the first run stored no note"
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
