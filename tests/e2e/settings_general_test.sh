#!/usr/bin/env bash
# The settings' general section as the page saves it: the hotkey moves from
# one combination to another, and the autostart entry comes and goes with the
# switch while get_autostart_cmd reports the entry itself.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

live_notes() { sql "SELECT COUNT(*) FROM notes WHERE deleted = 0"; }
live_notes_are() { [[ "$(live_notes)" == "$1" ]]; }
entry="${XDG_CONFIG_HOME}/autostart/com.vexmora.quillpad.desktop"

# Saves the general section the way the settings page does, then asks for the fact.
save_general() {
    export QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args }))
        .then(text => JSON.parse(text));
const general = (await call("get_config_cmd", {})).general;
await call("save_general_config_cmd", { general: { ...general, '"$1"' } });
return { autostart: await call("get_autostart_cmd", {}) };'
    start_program
    wait_for_visible_window 便签 >/dev/null
    wait_until 20 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "probe gave no result"
    PROBE_RESULT=$(sed -n 's/^quillpad-e2e-probe: //p' "${PROGRAM_LOG}")
}

# The default hotkey creates a note.
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 live_notes_are 1 || fail "no welcome note"
xdotool key ctrl+alt+n
wait_until 10 live_notes_are 2 || fail "Ctrl+Alt+N created no note"
# No notification area here: one warning, and the program goes on.
(( $(log_count "WARN quillpad_lib::tray: 桌面没有系统托盘") == 1 )) || fail "expected one missing-tray warning"
stop_program

# A new hotkey replaces the old one; autostart on writes the entry.
save_general 'hotkey: "Ctrl+Alt+K", autoStart: true'
[[ "${PROBE_RESULT}" == '{"autostart":true}' ]] || fail "autostart after switching on: ${PROBE_RESULT}"
grep -qxF "Exec=\"${QUILLPAD_BIN}\"" "${entry}" || fail "autostart entry: $(cat "${entry}" 2>&1)"
xdotool key ctrl+alt+n
sleep 1
live_notes_are 2 || fail "the old combination still creates notes"
xdotool key ctrl+alt+k
wait_until 10 live_notes_are 3 || fail "Ctrl+Alt+K created no note"
stop_program

# Autostart off removes the entry; the page is told the fact.
save_general 'autoStart: false'
[[ "${PROBE_RESULT}" == '{"autostart":false}' ]] || fail "autostart after switching off: ${PROBE_RESULT}"
[[ ! -e "${entry}" ]] || fail "the autostart entry is still there"
xdotool key ctrl+alt+k
wait_until 10 live_notes_are 4 || fail "Ctrl+Alt+K stopped working after a save that kept it"
echo "PASS"
