#!/usr/bin/env bash
# Pages run under the page set's content security policy (no inline script, no
# eval), cannot open windows, and cannot navigate away from the page set.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

export QUILLPAD_E2E_PROBE_SCRIPT='
const inline = document.createElement("script");
inline.textContent = "window.__inlineRan = true;";
document.head.appendChild(inline);
let evalRan = false;
try { evalRan = window.eval("true"); } catch (e) { evalRan = false; }
const opened = window.open("https://example.com/", "_blank");
const leave = document.createElement("a");
leave.href = "https://example.com/";
document.body.appendChild(leave);
leave.click();
await new Promise(settle => setTimeout(settle, 1000));
return { inlineRan: window.__inlineRan === true, evalRan, opened: opened !== null,
         origin: location.protocol + "//" + location.host };'
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "probe gave no result: $(cat "${PROGRAM_LOG}")"
result=$(sed -n 's/^quillpad-e2e-probe: //p' "${PROGRAM_LOG}")
expected='{"evalRan":false,"inlineRan":false,"opened":false,"origin":"app://quillpad"}'
actual=$(node -e 'const r = JSON.parse(process.argv[1]);
console.log(JSON.stringify(Object.fromEntries(Object.keys(r).sort().map(k => [k, r[k]]))))' "${result}")
[[ "${actual}" == "${expected}" ]] || fail "page security: ${actual}"
echo "PASS"
