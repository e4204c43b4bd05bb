#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights meets it:
# a silent install puts the program, its DLLs, the uninstaller and a Start
# menu entry under the user's own folders; the installed program, finding no
# WebView2 runtime (Wine has none), says so in a message box and in its log
# and ends with exit code 1 without making a database; a silent uninstall
# removes the program, its Start menu entry and its run entry and keeps the
# user's notes, and leaves alone a run entry that names another copy.
# Usage: install_test.sh <build-win folder> <Quillpad-<version>-setup.exe>
source "$(dirname "$0")/lib.sh"
wine_e2e_begin "$1"
SETUP=$(realpath "$2")

USER_DIR="${WINEPREFIX}/drive_c/users/${USER:-$(id -un)}"
INSTALL_DIR="${USER_DIR}/AppData/Local/Programs/Quillpad"
INSTALLED_EXE='C:\users\'"${USER:-$(id -un)}"'\AppData\Local\Programs\Quillpad\quillpad.exe'
START_ENTRY="${USER_DIR}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tacklo Quillpad.lnk"
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.vexmora.quillpad'

install_silently() {
    "${WINE}" "${SETUP}" /S </dev/null >>"${E2E_DIR}/setup.log" 2>&1 || fail "the silent install failed"
    [[ -d "${INSTALL_DIR}" ]] || fail "nothing under ${INSTALL_DIR}"
}

# The uninstaller copies itself away and returns at once; the copy does the work.
uninstall_silently() {
    "${WINE}" "${INSTALL_DIR}/uninstall.exe" /S </dev/null >>"${E2E_DIR}/setup.log" 2>&1 ||
        fail "the silent uninstall failed"
    wait_until 60 test ! -e "${INSTALL_DIR}" || fail "the program folder is still there: $(ls "${INSTALL_DIR}")"
}

set_run_entry() { "${WINE}" reg add "${RUN_KEY}" /v com.vexmora.quillpad /d "\"$1\"" /f >/dev/null 2>&1; }

# --- the silent install --------------------------------------------------------
install_silently
for file in quillpad.exe WebView2Loader.dll e_sqlite3.dll libsodium.dll uninstall.exe; do
    [[ -f "${INSTALL_DIR}/${file}" ]] || fail "the install has no ${file}: $(ls "${INSTALL_DIR}")"
done
[[ ! -e "${INSTALL_DIR}/quillpad.portable" ]] || fail "the installed copy carries the portable marker"
# The real loader from NuGet, not the test double: it asks for a runtime that is not there.
cmp -s "${INSTALL_DIR}/WebView2Loader.dll" "${QUILLPAD_REAL_LOADER:?}" || fail "the installed WebView2Loader.dll is not NuGet's"
[[ -f "${START_ENTRY}" ]] || fail "no Start menu entry"
strings -el "${START_ENTRY}" | grep -qiF "${INSTALLED_EXE}" || fail "the Start menu entry does not start the installed program"
[[ "$(registry_value "${UNINSTALL_KEY}" DisplayName)" == "Tacklo Quillpad" ]] || fail "no uninstall entry for the user"

# --- the installed program without a WebView2 runtime ----------------------------
PROGRAM_LOG="${E2E_DIR}/program-0.log"
(cd "${INSTALL_DIR}" && exec "${WINE}" "${INSTALL_DIR}/quillpad.exe") >"${PROGRAM_LOG}" 2>&1 &
PROGRAM_PID=$!
E2E_PIDS+=("${PROGRAM_PID}")
box=$(wait_for_window_titled "Tacklo Quillpad" 60)
sleep 1
kill -0 "${PROGRAM_PID}" 2>/dev/null || fail "the program ended while its message box was up"
# While the program runs, neither a new install nor the uninstaller touches it.
before=$(md5sum "${INSTALL_DIR}/quillpad.exe")
code=0
"${WINE}" "${SETUP}" /S </dev/null >>"${E2E_DIR}/setup.log" 2>&1 || code=$?
[[ "${code}" -eq 2 ]] || fail "an install over the running program ended with ${code}, not 2"
code=0
"${WINE}" "${INSTALL_DIR}/uninstall.exe" /S _?="$(windows_path "${INSTALL_DIR}")" </dev/null >>"${E2E_DIR}/setup.log" 2>&1 || code=$?
[[ "${code}" -eq 2 ]] || fail "an uninstall of the running program ended with ${code}, not 2"
[[ "$(md5sum "${INSTALL_DIR}/quillpad.exe")" == "${before}" ]] || fail "the running program's file was changed"
for file in WebView2Loader.dll e_sqlite3.dll libsodium.dll; do
    [[ -f "${INSTALL_DIR}/${file}" ]] || fail "the refused uninstall removed ${file}"
done
import -window root "${E2E_DIR}/missing-runtime.png" 2>/dev/null || true
# Closed as a user would: the box has the focus, Enter presses its button.
xdotool windowactivate --sync "${box}" 2>/dev/null || xdotool windowfocus --sync "${box}" 2>/dev/null || true
xdotool key Return
code=0
wait "${PROGRAM_PID}" || code=$?
[[ "${code}" -eq 1 ]] || fail "the program ended with ${code}, not 1"
grep -q "缺少 WebView2 运行时，程序不会启动" "${DATA_DIR}"/logs/quillpad.log.* ||
    fail "no log line about the missing runtime"
[[ ! -e "${DB}" ]] || fail "a start without a runtime made the database"

# --- the silent uninstall keeps the notes, removes the program and its run entry --
mkdir -p "${DATA_DIR}"
echo "我的便签" >"${DATA_DIR}/便签备份.txt"
set_run_entry "${INSTALLED_EXE}"
uninstall_silently
[[ ! -e "${START_ENTRY}" ]] || fail "the Start menu entry outlived the program"
! registry_value "${RUN_KEY}" com.vexmora.quillpad >/dev/null || fail "the run entry outlived the program"
! registry_value "${UNINSTALL_KEY}" DisplayName >/dev/null || fail "the uninstall entry outlived the program"
[[ "$(cat "${DATA_DIR}/便签备份.txt")" == "我的便签" ]] || fail "the uninstall touched the user's notes"
ls "${DATA_DIR}"/logs/quillpad.log.* >/dev/null || fail "the uninstall removed the user's logs"

# --- a run entry of another copy (a portable one) survives the uninstall ----------
install_silently
set_run_entry 'D:\Portable\Quillpad\quillpad.exe'
uninstall_silently
[[ "$(registry_value "${RUN_KEY}" com.vexmora.quillpad)" == '"D:\Portable\Quillpad\quillpad.exe"' ]] ||
    fail "the uninstall removed the run entry of another copy"
echo "ok: install, missing runtime, uninstall"
