#!/usr/bin/env bash
# The day's log file exists under logs/ and holds well-formed lines only.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# An unreadable shortcut makes start-up write a WARN line we can check.
mkdir -p "${DATA_DIR}"
echo '{"general": {"hotkey": "Ctrl+Bogus+N"}}' >"${DATA_DIR}/config.json"
start_program
wait_for_visible_window 便签 >/dev/null

log="${DATA_DIR}/logs/quillpad.log.$(date -u +%F)"
wait_until 10 grep -q . "${log}" || fail "no lines in ${log}: $(ls -R "${DATA_DIR}")"
line_pattern='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{6}Z (TRACE|DEBUG|INFO|WARN|ERROR) quillpad_lib::[a-z_:]+: .'
if grep -Evq "${line_pattern}" "${log}"; then
    fail "malformed log lines: $(grep -Ev "${line_pattern}" "${log}")"
fi
grep -Eq "WARN quillpad_lib::[a-z_:]+: .*Ctrl\+Bogus\+N" "${log}" || fail "no WARN line about the shortcut: $(cat "${log}")"
echo "PASS"
