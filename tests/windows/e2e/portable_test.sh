#!/usr/bin/env bash
# The portable zip under Wine: unpacked into a folder whose name holds
# Chinese characters and a space, it holds the program, its DLLs, NuGet's
# WebView2Loader.dll and the portable marker; the program started there
# keeps its data beside itself: without a WebView2 runtime its log line goes
# to Quillpad\data\logs, nothing goes to the user's AppData, and it ends
# with exit code 1 after its message box.
# Usage: portable_test.sh <build-win folder> <Quillpad-<version>-portable.zip>
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
ZIP=$(realpath "$2")

UNPACKED="${WINEPREFIX}/drive_c/便携 程序"
mkdir -p "${UNPACKED}"
unzip -q "${ZIP}" -d "${UNPACKED}"
APP="${UNPACKED}/Quillpad"
for file in quillpad.exe WebView2Loader.dll e_sqlite3.dll libsodium.dll quillpad.portable; do
    [[ -f "${APP}/${file}" ]] || fail "the zip has no Quillpad/${file}: $(ls "${APP}")"
done
cmp -s "${APP}/WebView2Loader.dll" "${QUILLPAD_REAL_LOADER:?}" || fail "the zip's WebView2Loader.dll is not NuGet's"

PROGRAM_LOG="${E2E_DIR}/program-0.log"
(cd "${APP}" && exec "${WINE}" "${APP}/quillpad.exe") >"${PROGRAM_LOG}" 2>&1 &
PROGRAM_PID=$!
E2E_PIDS+=("${PROGRAM_PID}")
box=$(wait_for_window_titled "Tacklo Quillpad" 60)
xdotool windowactivate --sync "${box}" 2>/dev/null || xdotool windowfocus --sync "${box}" 2>/dev/null || true
xdotool key Return
code=0
wait "${PROGRAM_PID}" || code=$?
[[ "${code}" -eq 1 ]] || fail "the portable program ended with ${code}, not 1"
grep -q "缺少 WebView2 运行时，程序不会启动" "${APP}"/data/logs/quillpad.log.* ||
    fail "no log line beside the portable program: $(find "${APP}" | head -n 20)"
[[ ! -e "${APP}/data/quillpad.db" ]] || fail "a start without a runtime made the database"
[[ ! -e "${DATA_DIR}" ]] || fail "the portable program wrote to the user's AppData"
echo "ok: portable zip"
