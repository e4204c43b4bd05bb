#!/usr/bin/env bash
# The settings window's sync section as a person uses it: the switch, the
# folder and the interval are stored by "保存同步配置", and "立即同步" takes
# in a note another computer left in the folder (with its window) and puts
# this computer's notes there.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# In the settings window once moved to 480,60.
readonly SYNC_TAB=(537 198) ENABLE_BOX=(681 196) FOLDER_FIELD=(925 258) INTERVAL_FIELD=(715 327)
readonly SAVE_BUTTON=(727 427) SYNC_NOW_BUTTON=(831 427)
readonly SHARED="${E2E_DIR}/shared folder"
readonly REMOTE_ID=feedbeeffeedbeeffeedbeef

config_json() { cat "${DATA_DIR}/config.json" 2>/dev/null; }
sync_config_is() {
    node -e 'const s = JSON.parse(process.argv[1]).sync;
        process.exit(s.enabled === true && s.dir === process.argv[2] && s.intervalSec === 60 ? 0 : 1);' \
        "$(config_json)" "${SHARED}"
}
records_in_folder() { find "${SHARED}/notes" -maxdepth 1 -name '*.json' 2>/dev/null | wc -l; }
has_records() { (( $(records_in_folder) >= $1 )); }

mkdir -p "${SHARED}"
start_program
note=$(wait_for_visible_window 便签)
sleep 2  # the page has drawn its header
settings=$(open_settings_at 480 60)

click_to_focus "${settings}" "${SYNC_TAB[@]}"
sleep 1
click "${ENABLE_BOX[@]}"
click "${FOLDER_FIELD[@]}"
xdotool type --delay 20 "${SHARED}"
sleep 1  # the page takes keys and clicks on separate paths: let the keys land first
click "${INTERVAL_FIELD[@]}"
xdotool key ctrl+a
xdotool type --delay 20 60
sleep 1
click "${SAVE_BUTTON[@]}"
wait_until 15 sync_config_is || fail "sync settings stored as: $(config_json)"
# Saving wakes the worker: the welcome note reaches the folder.
wait_until 20 has_records 1 || fail "no record written to the folder"

# Another computer's note arrives; with a minute between cycles only the button brings it in.
now=$(date +%s%3N)
cat >"${SHARED}/notes/${REMOTE_ID}.json" <<JSON
{"id":"${REMOTE_ID}","content":"书房电脑写的","color":"mint","fontSize":14,"opacity":0.98,
 "pinned":false,"collapsed":false,"todo":false,"remindFired":false,"encrypted":false,
 "readonly":false,"deleted":false,"deviceId":"$(printf 'd%.0s' {1..48})","device":"书房",
 "contentHash":"remote","createdAt":${now},"updatedAt":${now}}
JSON
windows_before=$(xdotool search --onlyvisible --name 便签 | wc -l)
# The arriving note's window takes the focus when it shows, so a retried
# focus click could press the button twice: focus first, then one click.
click_to_focus "${settings}" "${SYNC_TAB[@]}"
click "${SYNC_NOW_BUTTON[@]}"
wait_until 10 sql_has_row "SELECT 1 FROM notes WHERE id='${REMOTE_ID}' AND content='书房电脑写的'" ||
    fail "立即同步 did not bring the other computer's note: $(sql "SELECT id, content FROM notes")"
sleep 0.5
import -window root "${E2E_DIR}/after-sync-now.png"
[[ -z "${E2E_SCREENSHOT:-}" ]] || cp "${E2E_DIR}/after-sync-now.png" "${E2E_SCREENSHOT}"
more_windows() { (( $(xdotool search --onlyvisible --name 便签 | wc -l) > windows_before )); }
wait_until 15 more_windows || fail "the arrived note has no window"
button_pressed() { (( $(log_count "commands: sync_now_cmd") == 1 )); }
wait_until 5 button_pressed || fail "the button did not call sync_now_cmd"
echo "PASS"
