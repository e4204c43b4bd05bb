#!/usr/bin/env bash
# The command bridge through WebView2: three saves a page posts at once are
# answered in the order posted and the last one is what is stored; a failed
# command's error goes back to the calling page; the change reaches the
# other note's page as a note://changed event.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"

start_with_welcome_note
stop_program
copy_note e2e-writer "x = 700, y = 200"
reader_id=$(sql "SELECT id FROM notes WHERE id <> 'e2e-writer'")

save() {  # call id, text
    printf '{"call": {"channel": "quillpad", "id": %s, "body": {"command": "save_note_content_cmd", "args": {"id": "{{id}}", "content": "%s"}}}}' "$1" "$2"
}
writer_steps="$(save 40 第一稿), $(save 41 第二稿), $(save 42 定稿),
    {\"wait\": {\"kind\": \"reply\", \"id\": 42}},
    {\"call\": {\"channel\": \"quillpad\", \"id\": 43, \"body\": {\"command\": \"get_note_cmd\", \"args\": {\"id\": \"e2e-no-such-note\"}}}},
    {\"wait\": {\"kind\": \"reply\", \"id\": 43}}"
# The writer's page saves; every other note's page only loads.
use_page_script "$(note_page_script | jq -c --argjson writer "$(note_page_script "${writer_steps}" | jq '.pages[0]')" \
    '.pages = [$writer + {match: "#note/e2e-writer"}] + .pages')"
rm -f "${WEBVIEW2_LOG}"
start_win_program
wait_until 30 webview2_logged '.call == "PostWebMessageAsJson" and .message.id == 43' || fail "the writer's calls were not answered"

writer=$(view_of_note e2e-writer)
reader=$(view_of_note "${reader_id}")
replies=$(webview2_lines ".view == ${writer} and .call == \"PostWebMessageAsJson\" and .message.kind == \"reply\"
                          and .message.id >= 40 and .message.id <= 42" | jq -r .message.id | tr '\n' ' ')
[[ "${replies}" == "40 41 42 " ]] || fail "the saves were answered in the order ${replies}"
[[ "$(sql "SELECT content FROM notes WHERE id = 'e2e-writer'")" == 定稿 ]] ||
    fail "stored: $(sql "SELECT content FROM notes WHERE id = 'e2e-writer'")"
failed=$(webview2_lines ".view == ${writer} and .call == \"PostWebMessageAsJson\" and .message.id == 43" | jq -c .message)
jq -e '.ok == false and (.error | length > 0) and (has("value") | not)' <<<"${failed}" >/dev/null ||
    fail "the failed command was answered with ${failed}"
changed='.call == "PostWebMessageAsJson" and .message.kind == "event" and .message.name == "note://changed"
         and .message.payload == "\"e2e-writer\""'
wait_until 10 webview2_logged ".view == ${reader} and ${changed}" || fail "the other note's page heard no note://changed"
check_double_log_is_clean
echo PASS
