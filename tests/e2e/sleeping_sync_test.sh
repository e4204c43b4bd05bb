#!/usr/bin/env bash
# A change arriving by sync shows on a sleeping note: the note wakes, takes
# the new text and its window shows it. The other computer runs on a display
# of its own, so that only this computer's windows are on the screen.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

SHARED="${E2E_DIR}/shared"
mkdir -p "${SHARED}"
home_of() { echo "${E2E_DIR}/home-$1"; }
sql_on() { sqlite3 -batch -noheader -cmd ".timeout 5000" "$(home_of "$1")/config/com.vexmora.quillpad/quillpad.db" "$2"; }
row_is() { [[ "$(sql_on "$1" "$2")" == "$3" ]]; }

start_computer() {  # name device display
    local home
    home=$(home_of "$1")
    mkdir -p "${home}/config/com.vexmora.quillpad" "${home}/runtime"
    chmod 700 "${home}/runtime"
    printf '{"general":{"deviceName":"%s"},"sync":{"enabled":true,"dir":"%s","intervalSec":1}}' \
        "$2" "${SHARED}" >"${home}/config/com.vexmora.quillpad/config.json"
    DISPLAY=$3 XDG_CONFIG_HOME="${home}/config" XDG_RUNTIME_DIR="${home}/runtime" SPDLOG_LEVEL=debug \
        QUILLPAD_SLEEP_AFTER_SECONDS=3 "${QUILLPAD_BIN}" >"${E2E_DIR}/program-$1.log" 2>&1 &
    E2E_PIDS+=($!)
}

start_other_display "${E2E_DIR}/display-A"
start_computer A 甲 "${XVFB_DISPLAY}"
start_computer B 乙 "${DISPLAY}"
DATA_DIR="$(home_of B)/config/com.vexmora.quillpad"
a_ready() { [[ -n "$(sql_on A "SELECT id FROM notes LIMIT 1" 2>/dev/null)" ]]; }
wait_until 30 a_ready || fail "A did not start"

id=0123456789abcdef0123abcd
now=$(($(date +%s%3N)))
sql_on A "INSERT INTO notes (id, content, color, font_size, opacity, pinned, x, y, collapsed, todo,
    remind_fired, encrypted, readonly, deleted, device, content_hash, created_at, updated_at)
    VALUES ('${id}', '从甲来的字', 'amber', 14, 0.98, 0, 700, 150, 0, 0, 0, 0, 0, 0, '甲', 'h1', ${now}, ${now})"
wait_until 30 row_is B "SELECT content FROM notes WHERE id='${id}'" 从甲来的字 || fail "the note did not reach B"
xdotool mousemove 100 700
wait_until 30 grep -q "note-${id} asleep" "${DATA_DIR}"/logs/quillpad.log.* || fail "the arrived note did not sleep on B"
sleep 0.5
import -window root "${E2E_DIR}/asleep.png"

sql_on A "UPDATE notes SET content='甲后来改的字，多写几个字', content_hash='h2', updated_at=$((now + 5000)) WHERE id='${id}'"
wait_until 30 row_is B "SELECT content FROM notes WHERE id='${id}'" '甲后来改的字，多写几个字' ||
    fail "the change did not reach B"
wait_until 10 grep -q "note-${id} woken" "${DATA_DIR}"/logs/quillpad.log.* || fail "the sleeping note did not wake for the change"
sleep 1
import -window root "${E2E_DIR}/changed.png"
differing=$(compare -metric AE -fuzz 6% -extract 300x340+700+150 "${E2E_DIR}/asleep.png" "${E2E_DIR}/changed.png" null: 2>&1 || true)
((${differing%%.*} > 200)) || fail "the window still shows the old text: ${differing} pixels differ"
echo "PASS"
