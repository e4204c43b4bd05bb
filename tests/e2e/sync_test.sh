#!/usr/bin/env bash
# Two instances of the program, each with its own home folders, mirror their
# notes through one shared sync folder: a new note arrives with its window,
# a deletion closes that window, and edits on both sides at once leave a
# conflict copy.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

SHARED="${E2E_DIR}/shared"
mkdir -p "${SHARED}"

# The home folders of computer $1: configuration, runtime (the single-instance
# lock lives there) and the database.
home_of() { echo "${E2E_DIR}/home-$1"; }
db_of() { echo "$(home_of "$1")/config/com.vexmora.quillpad/quillpad.db"; }
sql_on() { sqlite3 -batch -noheader -cmd ".timeout 5000" "$(db_of "$1")" "$2"; }

start_computer() {
    local name=$1 device=$2 home
    home=$(home_of "${name}")
    mkdir -p "${home}/config/com.vexmora.quillpad" "${home}/runtime"
    chmod 700 "${home}/runtime"
    printf '{"general":{"deviceName":"%s"},"sync":{"enabled":true,"dir":"%s","intervalSec":1}}' \
        "${device}" "${SHARED}" >"${home}/config/com.vexmora.quillpad/config.json"
    XDG_CONFIG_HOME="${home}/config" XDG_RUNTIME_DIR="${home}/runtime" SPDLOG_LEVEL=debug \
        "${QUILLPAD_BIN}" >"${E2E_DIR}/program-${name}.log" 2>&1 &
    E2E_PIDS+=($!)
    eval "PID_${name}=$!"
}

visible_windows_of() { xdotool search --onlyvisible --pid "$1" --name 便签 2>/dev/null | wc -l; }
row_is() { [[ "$(sql_on "$1" "$2")" == "$3" ]]; }

# The settings page's two calls, made from A's first page through the test-only probe.
QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args })).then(JSON.parse);
return { status: await call("sync_status_cmd", {}), counts: await call("sync_now_cmd", {}) };' \
    start_computer A 甲
start_computer B 乙
DATA_DIR="$(home_of A)/config/com.vexmora.quillpad"
# Each starts with its welcome note and soon holds the other's as well.
live_is() { row_is "$1" "SELECT count(*) FROM notes WHERE deleted=0" "$2"; }
wait_until 60 live_is A 2 || fail "A holds $(sql_on A "SELECT count(*) FROM notes") notes, not 2"
wait_until 30 live_is B 2 || fail "B holds $(sql_on B "SELECT count(*) FROM notes") notes, not 2"
# X may list more than one window per note window: compare counts, not numbers.
windows_of() { xdotool search --onlyvisible --pid "$1" --name 便签 2>/dev/null | sort; }
more_windows() { (( $(visible_windows_of "$1") > $2 )); }
# Both notes' pages have said they are ready, so both windows are up: a
# window still coming would later pass for the new note's.
pages_ready_on() { cat "$(home_of "$1")"/config/com.vexmora.quillpad/logs/quillpad.log.* 2>/dev/null | grep -c note_ready_cmd || true; }
shows_both_on_b() { (( $(pages_ready_on B) >= 2 && $(visible_windows_of "${PID_B}") >= 2 )); }
wait_until 60 shows_both_on_b || fail "B shows $(visible_windows_of "${PID_B}") windows, $(pages_ready_on B) pages ready"
b_windows_before=$(windows_of "${PID_B}")
b_count_before=$(visible_windows_of "${PID_B}")

# A note written on A (stored as the note commands store it) reaches B with a window.
id=0123456789abcdef0123abcd
now=$(($(date +%s%3N)))
sql_on A "INSERT INTO notes (id, content, color, font_size, opacity, pinned, collapsed, todo,
    remind_fired, encrypted, readonly, deleted, device, content_hash, created_at, updated_at)
    VALUES ('${id}', '从甲来的字', 'amber', 14, 0.98, 0, 0, 0, 0, 0, 0, 0, '甲', 'h1', ${now}, ${now})"
wait_until 15 row_is B "SELECT content FROM notes WHERE id='${id}'" 从甲来的字 || fail "the note did not reach B"
wait_until 15 more_windows "${PID_B}" "${b_count_before}" || fail "B shows no window for the new note"

# Typed on B: the page stores it and the sync worker pushes it at once.
largest_of() { while read -r w; do echo "$(xdotool getwindowgeometry --shell "${w}" | awk -F= '/WIDTH|HEIGHT/{a=a?a*$2:$2} END{print a}') ${w}"; done | sort -n | tail -n1 | cut -d' ' -f2; }
window=$(comm -13 <(echo "${b_windows_before}") <(windows_of "${PID_B}") | largest_of)
[[ -n "${window}" ]] || fail "no new window on B"
eval "$(xdotool getwindowgeometry --shell "${window}")"
click_to_focus "${window}" $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 40 'typed on B'
wait_until 20 row_is A "SELECT content LIKE '%typed on B' FROM notes WHERE id='${id}'" 1 \
    || fail "the text typed on B did not reach A: $(sql_on A "SELECT content FROM notes WHERE id='${id}'")"

# Edits on both sides at once: the later one wins everywhere and the other
# side keeps its own words as a conflict copy marked with the winner's name.
t=$(($(date +%s%3N)))
sql_on A "UPDATE notes SET content='甲同时改', content_hash='ha', device='甲', updated_at=${t} WHERE id='${id}'"
sql_on B "UPDATE notes SET content='乙后来改', content_hash='hb', device='乙', updated_at=$((t + 1)) WHERE id='${id}'"
wait_until 20 row_is A "SELECT content FROM notes WHERE id='${id}'" 乙后来改 || fail "B's later edit did not win on A"
wait_until 10 row_is A "SELECT count(*) FROM notes WHERE source='conflict:乙:${id}' AND content='甲同时改'" 1 \
    || fail "A kept no conflict copy: $(sql_on A "SELECT id, source, content FROM notes")"
row_is B "SELECT content FROM notes WHERE id='${id}'" 乙后来改 || fail "B lost its own edit"

# Deleted on A: B's window of it closes. A's conflict copy reaches B first
# with a window of its own, so it is that very window that must go.
wait_until 20 row_is B "SELECT count(*) FROM notes WHERE source='conflict:乙:${id}'" 1 \
    || fail "A's conflict copy did not reach B"
shows_window() { windows_of "$1" | grep -qx "$2"; }
window_gone() { ! shows_window "$@"; }
shows_window "${PID_B}" "${window}" || fail "B no longer shows the note's window before its deletion"
sql_on A "UPDATE notes SET deleted=1, device='甲', updated_at=$(($(date +%s%3N) + 10)) WHERE id='${id}'"
wait_until 15 row_is B "SELECT deleted FROM notes WHERE id='${id}'" 1 || fail "the deletion did not reach B"
wait_until 10 window_gone "${PID_B}" "${window}" || fail "B still shows the deleted note's window"

probe=$(sed -n 's/^quillpad-e2e-probe: //p' "${E2E_DIR}/program-A.log")
node -e '
const r = JSON.parse(process.argv[1]);
const ok = r.status.enabled === true && r.status.deviceName === "甲" && /^[0-9a-f]{48}$/.test(r.status.deviceId)
    && r.status.lastResult === null && Array.isArray(r.counts) && r.counts.length === 2;
process.exit(ok ? 0 : 1);' "${probe}" || fail "sync_status_cmd / sync_now_cmd from the page: ${probe}"

kill -0 "${PID_A}" && kill -0 "${PID_B}" || fail "an instance ended"
echo "PASS"
