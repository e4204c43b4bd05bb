#!/usr/bin/env bash
# A note's page cannot leave the page set: a navigation it starts to another
# address is cancelled before anything is fetched, a window it opens is
# refused, and a command posted from another page's address is answered with
# an error, while the same command from the page set is answered.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
get_note() {  # id [source]
    printf '{"call": {"channel": "quillpad", "id": %s, "body": {"command": "get_note_cmd", "args": {"id": "{{id}}"}}}%s}' \
        "$1" "${2:+, \"source\": \"$2\"}"
}
use_page_script "$(note_page_script "
    {\"new_window\": \"https://example.com/popup\"},
    $(get_note 20 https://evil.example/page), {\"wait\": {\"kind\": \"reply\", \"id\": 20}},
    $(get_note 21), {\"wait\": {\"kind\": \"reply\", \"id\": 21}},
    {\"navigate\": \"https://example.com/\"}")"

start_win_program
wait_for_window_titled 便签 >/dev/null
wait_until 30 webview2_logged '.event == "NavigationStarting" and .uri == "https://example.com/"' ||
    fail "the page's navigation never started"
webview2_logged '.event == "NavigationStarting" and .uri == "https://example.com/" and .user and .cancelled' ||
    fail "the navigation away was not cancelled: $(webview2_lines '.event == "NavigationStarting"')"
! webview2_logged '.event == "WebResourceRequested" and (.uri | startswith("https://example.com"))' ||
    fail "something was fetched from another address"
webview2_logged '.event == "NewWindowRequested" and .handled' ||
    fail "the new window was let through: $(webview2_lines '.event == "NewWindowRequested"')"
reply() { webview2_lines ".call == \"PostWebMessageAsJson\" and .message.id == $1" | jq -c .message; }
[[ "$(reply 20)" == '{"error":"来源页面不受信任","id":20,"kind":"reply","ok":false}' ]] ||
    fail "a command from another address was answered with $(reply 20)"
[[ "$(reply 21 | jq -r .ok)" == true ]] || fail "the page's own command was answered with $(reply 21)"
program_running || fail "the program ended"
echo PASS
