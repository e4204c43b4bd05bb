#!/usr/bin/env bash
# When the runtime reports that a page's process ended, the note loads its
# page again; when the browser process ended (the runtime tells every view),
# the program makes one new browser and gives every window a new view. A
# page that crashes at every load is loaded again only a few times a minute,
# and the program keeps running.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"
start_with_welcome_note
stop_program
copy_note e2e-second "x = 700, y = 200"
rm -f "${WEBVIEW2_LOG}"
# A note's first load: its page crashes; the next load: the browser; then it stays.
use_page_script "$(note_page_script '{"process_failed": "render", "once": true}, {"process_failed": "browser", "once": true}')"

start_win_program
loads() { webview2_lines '.call == "Navigate" and (.uri | contains("#note/"))' | grep -c . || true; }
loads_are() { [[ "$(loads)" == "$1" ]]; }
browsers() { webview2_lines '.call == "CreateCoreWebView2EnvironmentWithOptions"' | grep -c . || true; }

# Two first loads, one after the page crash, two after the browser's.
wait_until 20 loads_are 5 || fail "the notes' pages were loaded $(loads) times, not 5"
wait_until 10 shown_note_count_is 2 || fail "not both notes are shown after the crashes: $(windows_of_class QuillpadWindow)"
[[ "$(browsers)" == 2 ]] || fail "$(browsers) browsers were made, not 2"
for hwnd in $(shown_notes | jq -r .hwnd); do
    views=$(webview2_lines ".call == \"CreateCoreWebView2Controller\" and .parent == ${hwnd}" | jq -r .view | tr '\n' ' ')
    [[ "${views}" =~ ^[0-9]+\ [0-9]+\ $ ]] || fail "window ${hwnd} got the views ${views}, not a second one"
    views=${views% }
    wait_until 10 webview2_logged ".view == ${views##* } and .script == \"done\"" ||
        fail "window ${hwnd}'s new view did not finish loading"
done
program_running || fail "the program ended"
stop_program

# Pages that crash at every load: each is loaded again three times.
rm -f "${WEBVIEW2_LOG}"
use_page_script "$(note_page_script '{"process_failed": "render"}')"
start_win_program
wait_until 20 loads_are 8 || fail "two pages that always crash were loaded $(loads) times"
sleep 3
loads_are 8 || fail "two pages that always crash were loaded $(loads) times within a minute"
program_running || fail "the program ended"
echo PASS
