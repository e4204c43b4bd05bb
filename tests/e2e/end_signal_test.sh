#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program as 退出 does: text typed a moment
# before (still inside the page's store delay) is stored, and the exit code is 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

for signal in TERM INT HUP; do
    start_program
    window=$(wait_for_visible_window 便签)
    wait_until 10 note_count_is 1 || fail "no note stored"
    sleep 1  # the page has its note and listens for keys
    eval "$(xdotool getwindowgeometry --shell "${window}")"
    click_to_focus "${window}" $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool key --clearmodifiers ctrl+End
    xdotool type --delay 0 "sig${signal}"
    sleep 0.1
    kill -s "${signal}" "${PROGRAM_PID}"
    code=0
    wait "${PROGRAM_PID}" || code=$?
    [[ ${code} == 0 ]] || fail "SIG${signal} ended the program with ${code}"
    [[ "$(sql "SELECT content LIKE '%sig${signal}' FROM notes WHERE deleted = 0")" == 1 ]] ||
        fail "the text typed before SIG${signal} was lost: $(sql "SELECT content FROM notes")"
    [[ ! -s "${DB}-wal" ]] || fail "the database was not closed cleanly after SIG${signal}"
    grep -q "收到信号" "${DATA_DIR}"/logs/quillpad.log.* || fail "no line about the signal"
done

# Started again, the note shows the text.
start_program
wait_for_visible_window 便签 >/dev/null
[[ "$(sql "SELECT content LIKE '%sigTERMsigINTsigHUP' FROM notes WHERE deleted = 0")" == 1 ]] ||
    fail "the note lost text across the restarts: $(sql "SELECT content FROM notes")"
echo "PASS"
