#!/usr/bin/env bash
# When the runtime reports that a page's process ended, the note loads its
# page again; when the browser process ended, the program makes a new
# browser and gives every window a new view. A page that crashes at every
# load is loaded again only a few times a minute, and the program keeps running.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
# The first load's page crashes, the second load's browser, the third stays.
use_page_script "$(note_page_script '{"process_failed": "render", "once": true}, {"process_failed": "browser", "once": true}')"

start_with_welcome_note
id=$(sql "SELECT id FROM notes")
loads() { webview2_lines ".call == \"Navigate\" and (.uri | endswith(\"#note/${id}\"))" | grep -c . || true; }
loads_are() { [[ "$(loads)" == "$1" ]]; }
browsers() { webview2_lines '.call == "CreateCoreWebView2EnvironmentWithOptions"' | grep -c . || true; }

wait_until 20 loads_are 3 || fail "the note's page was loaded $(loads) times, not 3 (first, after the page, after the browser)"
[[ "$(browsers)" == 2 ]] || fail "$(browsers) browsers were made, not 2"
first_parent=$(webview2_lines '.call == "CreateCoreWebView2Controller"' | jq -r .parent | head -n1)
views_on_it=$(webview2_lines ".call == \"CreateCoreWebView2Controller\" and .parent == ${first_parent}" | grep -c .)
[[ "${views_on_it}" == 2 ]] || fail "the note's window got ${views_on_it} views, not a new one after the browser ended"
wait_until 10 webview2_logged '.view == 2 and .script == "done"' || fail "the new view's page did not finish loading"
wait_until 10 shown_note_count_is 1 || fail "the note is not shown after the crashes: $(windows_of_class QuillpadWindow)"
program_running || fail "the program ended"
stop_program

# A page that crashes at every load.
rm -f "${WEBVIEW2_LOG}"
use_page_script "$(note_page_script '{"process_failed": "render"}')"
start_win_program
wait_until 20 loads_are 4 || fail "a page that always crashes was loaded $(loads) times"
sleep 3
loads_are 4 || fail "a page that always crashes was loaded $(loads) times within a minute"
program_running || fail "the program ended"
echo PASS
