#!/usr/bin/env bash
# Per-key cost inside the real program's web view (WebKitGTK): text typed into
# a 10,000-item checklist and into a 1 MB text, at the start and at the end of
# the field, each key awaited to the next drawn frame. Prints figures; it is
# not a test. Usage: bench/page_typing_bench.sh build/quillpad-testhooks
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_begin "$1"
start_program
wait_for_visible_window 便签 >/dev/null
sleep 2
stop_program

readonly BIG_LIST="(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i < 9999)
    SELECT group_concat('item ' || i, char(10)) FROM n)"
readonly BIG_TEXT="(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i < 94999)
    SELECT group_concat('一二三四五六七八九十', char(10)) FROM n)"

measure() {  # name todo content-sql selector caret(start|end)
    sql "UPDATE notes SET todo=$2, content=$3, width=300, height=400"
    export QUILLPAD_E2E_PROBE_SCRIPT="await new Promise(r => setTimeout(r, 6000));  // a 1 MB note takes about 4 s to come up
const field = document.querySelector('$4');
field.focus();
const at = '$5' === 'start' ? 0 : field.value.length;
field.setSelectionRange(at, at);
const frame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r)));
const times = [];
for (let i = 0; i < 20; i++) {
  const start = performance.now();
  document.execCommand('insertText', false, 'a');
  await frame();
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
return { median: Math.round(times[10]), worst: Math.round(times[19]) };"
    start_program
    wait_until 60 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "no figures from the page"
    echo "$1, typing at the $5: $(sed -n 's/^quillpad-e2e-probe: //p' "${PROGRAM_LOG}") ms per key"
    stop_program
}
for caret in start end; do
    measure "checklist of 10,000 items" 1 "${BIG_LIST}" ".check-text" "${caret}"
    measure "text of 1 MB" 0 "${BIG_TEXT}" ".note-editor" "${caret}"
done
