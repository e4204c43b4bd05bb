#!/usr/bin/env bash
# Unknown commands and bad arguments reject the page's call with an error text;
# the program keeps serving calls afterwards.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Runs in the first note page through the test-only probe hook.
export QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args }))
        .then(text => ({ ok: JSON.parse(text) }), e => ({ error: String((e && e.message) || e) }));
return {
    unknown: await call("no_such_cmd", {}),
    missingId: await call("get_note_cmd", {}),
    wrongType: await call("get_note_cmd", { id: 42 }),
    notJson: await window.webkit.messageHandlers.quillpad.postMessage("{oops")
        .then(() => ({ ok: true }), e => ({ error: String((e && e.message) || e) })),
    afterwards: await call("list_notes_cmd", {}),
};'
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "probe gave no result"
result=$(sed -n 's/^quillpad-e2e-probe: //p' "${PROGRAM_LOG}")

answer() { node -e 'console.log(JSON.stringify(JSON.parse(process.argv[1])[process.argv[2]]))' "${result}" "$1"; }
for case in unknown missingId wrongType notJson; do
    text=$(answer "${case}")
    [[ "${text}" =~ ^\{\"error\":\"[^\"]+\"\}$ ]] || fail "${case}: expected an error text, got ${text}"
done
[[ "$(answer unknown)" == *no_such_cmd* ]] || fail "unknown command error does not name it: $(answer unknown)"
[[ "$(answer missingId)" == *id* ]] || fail "argument error does not name the key: $(answer missingId)"
node -e 'process.exit(JSON.parse(process.argv[1]).afterwards.ok[0].content.startsWith("欢迎使用") ? 0 : 1)' "${result}" \
    || fail "list_notes_cmd after the errors: $(answer afterwards)"
program_running || fail "program ended after bad calls"
visible_window 便签 >/dev/null || fail "note window gone after bad calls"
echo "PASS"
