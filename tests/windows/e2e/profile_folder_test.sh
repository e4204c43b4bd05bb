#!/usr/bin/env bash
# The browser's profile: an installed program keeps it in the user's local
# AppData; a portable one (quillpad.portable beside it) keeps its notes and
# the profile (WEBVIEW2_USER_DATA_FOLDER) in the data folder beside itself
# and writes nothing into the user's AppData.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"
profile() { webview2_lines '.call == "CreateCoreWebView2EnvironmentWithOptions"' | jq -r .effective_user_data_folder; }

start_with_welcome_note
[[ "$(profile)" == 'C:\users\'*'\AppData\Local\com.vexmora.quillpad\WebView2' ]] ||
    fail "the installed program's profile is $(profile)"
stop_program
rm -rf "${DATA_DIR}" "${WEBVIEW2_LOG}"

APP_DIR="${E2E_DIR}/便携 程序"
install_app "$2" fake
touch "${APP_DIR}/quillpad.portable"
roaming=${DATA_DIR}
DATA_DIR="${APP_DIR}/data"
DB="${DATA_DIR}/quillpad.db"
start_with_welcome_note
[[ "$(profile)" == "$(windows_path "${APP_DIR}")\\data\\webview" ]] || fail "the portable program's profile is $(profile)"
[[ ! -e "${roaming}" ]] || fail "the portable program wrote into the user's AppData: $(find "${roaming}")"
echo PASS
