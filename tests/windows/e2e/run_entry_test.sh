#!/usr/bin/env bash
# Turning start at logon on from the settings writes the current user's Run
# entry naming the program, quoted; turning it off removes it again.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" fake
readonly RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# The note's page saves the general settings with autoStart as given, then asks.
autostart_steps() {
    cat <<STEPS
{"call": {"channel": "quillpad", "id": 10, "body": {"command": "save_general_config_cmd", "args": {"general": {"autoStart": $1}}}}},
{"wait": {"kind": "reply", "id": 10}},
{"call": {"channel": "quillpad", "id": 11, "body": {"command": "get_autostart_cmd", "args": {}}}},
{"wait": {"kind": "reply", "id": 11}}
STEPS
}
autostart_answer() { webview2_lines '.call == "PostWebMessageAsJson" and .message.id == 11' | jq -c .message | tail -n1; }
saved() { webview2_logged '.call == "PostWebMessageAsJson" and .message.id == 10 and .message.ok'; }

! registry_value "${RUN_KEY}" com.vexmora.quillpad >/dev/null || fail "a fresh prefix has a Run entry"
use_page_script "$(note_page_script "$(autostart_steps true)")"
start_win_program
wait_until 30 webview2_logged '.call == "PostWebMessageAsJson" and .message.id == 11' ||
    fail "the page's settings calls were not answered"
saved || fail "saving the settings failed: $(webview2_lines '.message.id == 10')"
[[ "$(autostart_answer)" == '{"id":11,"kind":"reply","ok":true,"value":"true"}' ]] ||
    fail "start at logon reads back as $(autostart_answer)"
entry=$(registry_value "${RUN_KEY}" com.vexmora.quillpad) || fail "no Run entry after turning start at logon on"
[[ "${entry}" == "\"$(windows_path "${APP_EXE}")\"" ]] || fail "the Run entry is ${entry}, not the quoted program path"
stop_program

rm -f "${WEBVIEW2_LOG}"
use_page_script "$(note_page_script "$(autostart_steps false)")"
start_win_program
wait_until 30 webview2_logged '.call == "PostWebMessageAsJson" and .message.id == 11' ||
    fail "the page's settings calls were not answered"
saved || fail "saving the settings failed: $(webview2_lines '.message.id == 10')"
! registry_value "${RUN_KEY}" com.vexmora.quillpad >/dev/null ||
    fail "the Run entry is still there: $(registry_value "${RUN_KEY}" com.vexmora.quillpad)"
echo PASS
