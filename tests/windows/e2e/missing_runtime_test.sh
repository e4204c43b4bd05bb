#!/usr/bin/env bash
# With the real WebView2 loader and no runtime (as under Wine), the program
# says in Chinese that it needs the runtime and where to get it, logs why,
# ends with code 1 once the message is closed, and writes no database.
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
install_app "$2" real

start_win_program
box=$(wait_for_window_titled "Tacklo Quillpad")
described=$(window_described '#32770' "Tacklo Quillpad") || fail "the message is not a message box: $(windows_of_class '#32770')"
jq -e '.texts | any(contains("需要 Microsoft Edge WebView2 运行时") and test("https://developer\\.microsoft\\.com/\\S*webview2"))' \
    <<<"${described}" >/dev/null || fail "the message box says: $(jq -c .texts <<<"${described}")"
program_running || fail "the program ended before the message was closed"

xdotool windowactivate --sync "${box}" key --delay 100 Return
wait_until 10 process_gone "${PROGRAM_PID}" || fail "the program did not end when its message was closed"
code=0
wait "${PROGRAM_PID}" || code=$?
[[ "${code}" == 1 ]] || fail "the program ended with ${code}, not 1"
grep -q "WebView2 运行时" "${DATA_DIR}"/logs/quillpad.log* 2>/dev/null || fail "no line of the program's log says why"
[[ ! -e "${DB}" ]] || fail "the program wrote a database"
written=$(find "${DATA_DIR}" -type f ! -path "${DATA_DIR}/logs/*" 2>/dev/null)
[[ -z "${written}" ]] || fail "the program wrote ${written}"
echo PASS
