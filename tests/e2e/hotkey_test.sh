#!/usr/bin/env bash
# Every hotkey the settings offer creates one note when pressed, whatever the
# state of Caps Lock and Num Lock, and one note for a long hold (the key's
# auto-repeat is no press). A hotkey another program holds is refused with
# the reason, and the previous one keeps working.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

settings_source="$(dirname "$0")/../../ui/src/views/settings/GeneralSection.tsx"
mapfile -t offered < <(sed -n 's/^export const HOTKEY_CHOICES = \[\(.*\)\];$/\1/p' "${settings_source}" |
    tr ',' '\n' | tr -d ' "' | grep .)
(( ${#offered[@]} >= 4 )) || fail "could not read the offered hotkeys from ${settings_source}"

write_hotkey() {
    mkdir -p "${DATA_DIR}"
    printf '{"version":1,"general":{"hotkey":"%s"}}' "$1" >"${DATA_DIR}/config.json"
}
# "Ctrl+Shift+N" -> "ctrl+shift+n", as xdotool names the keys.
xdotool_keys() { tr 'A-Z' 'a-z' <<<"$1"; }

# Presses `keys` (after the given xdotool key presses) and expects exactly one new note.
one_note_for() {
    local keys=$1 before
    before=$(live_note_count)
    xdotool key --clearmodifiers "${keys}"
    wait_until 10 note_count_is $((before + 1)) || fail "${keys} created no note ($2)"
    sleep 0.5
    note_count_is $((before + 1)) || fail "${keys} created $(( $(live_note_count) - before )) notes ($2)"
}

for hotkey in "${offered[@]}"; do
    write_hotkey "${hotkey}"
    start_program
    wait_for_visible_window 便签 >/dev/null
    wait_until 10 sql_has_row "SELECT 1 FROM notes" || fail "no welcome note"
    sleep 1  # the hotkey is registered last in start-up
    keys=$(xdotool_keys "${hotkey}")
    one_note_for "${keys}" "pressed"
    for lock in Caps_Lock Num_Lock; do
        xdotool key "${lock}"
        one_note_for "${keys}" "with ${lock} on"
        xdotool key "${lock}"
    done
    before=$(live_note_count)
    xdotool keydown "${keys}"
    sleep 1.5
    xdotool keyup "${keys}"
    wait_until 10 note_count_is $((before + 1)) || fail "holding ${keys} created no note"
    sleep 1
    note_count_is $((before + 1)) || fail "holding ${keys} for 1.5 s created $(( $(live_note_count) - before )) notes"
    stop_program
done

# Another program (an instance on another data folder) holds Ctrl+Alt+S.
other_home="${E2E_DIR}/other-home"
mkdir -p "${other_home}/.config/com.vexmora.quillpad"
printf '{"version":1,"general":{"hotkey":"Ctrl+Alt+S"}}' >"${other_home}/.config/com.vexmora.quillpad/config.json"
env -u XDG_CONFIG_HOME HOME="${other_home}" "${QUILLPAD_BIN}" >"${E2E_DIR}/other.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 30 test -s "${other_home}/.config/com.vexmora.quillpad/quillpad.db" || fail "the other instance did not start"
sleep 2

write_hotkey "Ctrl+Alt+N"
export QUILLPAD_E2E_PROBE_SCRIPT='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args }))
        .then(text => JSON.parse(text));
const general = (await call("get_config_cmd", {})).general;
let error = "";
try { await call("save_general_config_cmd", { general: { ...general, hotkey: "Ctrl+Alt+S" } }); }
catch (e) { error = String(e.message || e); }
return { error, hotkey: (await call("get_config_cmd", {})).general.hotkey };'
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "probe gave no result"
result=$(sed -n 's/^quillpad-e2e-probe: //p' "${PROGRAM_LOG}")
[[ "${result}" == *"已被其他程序占用"* && "${result}" == *"仍使用 Ctrl+Alt+N"* ]] ||
    fail "the taken hotkey was not refused with its reason: ${result}"
[[ "${result}" == *'"hotkey":"Ctrl+Alt+N"'* ]] || fail "the taken hotkey was stored: ${result}"
one_note_for ctrl+alt+n "after the refused change"
echo "PASS"
