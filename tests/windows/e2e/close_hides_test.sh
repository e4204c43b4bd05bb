#!/usr/bin/env bash
# A note closed by the window manager (Alt+F4) is hidden, not deleted, and
# the program keeps running; once another page asks to show all notes, it is
# back where it was.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
# Every note's page asks to show all notes once it is ready; the one a second
# start makes brings the hidden note back.
use_page_script "$(note_page_script '{"call": {"channel": "quillpad", "id": 60, "body": {"command": "show_all_notes_cmd", "args": {}}}}')"

start_with_welcome_note
window=${NOTE_WINDOW}
id=$(sql "SELECT id FROM notes")
click_to_focus "${window}" 300 400
xdotool key alt+F4
welcome_hidden() { [[ -z "$(shown_notes)" ]] && ! xdotool search --onlyvisible --name '^便签$' >/dev/null 2>&1; }
wait_until 10 welcome_hidden || fail "Alt+F4 did not hide the note: $(windows_of_class QuillpadWindow)"
sleep 1
program_running || fail "closing the note ended the program"
[[ "$(sql "SELECT deleted FROM notes WHERE id = '${id}'")" == 0 ]] || fail "closing the note deleted it"

run_win_program 30 || fail "the second start failed"
wait_until 20 shown_note_count_is 2 || fail "the hidden note did not come back: $(shown_notes)"
[[ "$(shown_notes | jq -r 'select(.x == 148 and .y == 148) | "\(.width)x\(.height)"')" == 300x340 ]] ||
    fail "the note came back elsewhere: $(shown_notes)"
check_double_log_is_clean
echo PASS
