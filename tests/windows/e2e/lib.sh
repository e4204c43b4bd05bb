# Shared helpers of the Windows end-to-end tests: the program runs under Wine
# with its X11 driver on a private Xvfb display with openbox (the Linux
# harness's start_display), in a Wine prefix of its own, from a folder laid
# out as an installation, with the WebView2 test double as its loader.
# Usage: source lib.sh; wine_e2e_begin <build-win folder>
#        install_app <program.exe> fake|real|none; start_win_program [args]
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/lib.sh"

WINE=${QUILLPAD_WINE:-/usr/lib/wine/wine64}
WINESERVER=${QUILLPAD_WINESERVER:-/usr/lib/wine/wineserver}
# Wine's browser and .NET installers stay off, as in the unit suite.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${WINEDEBUG:--all}"

# The template prefix, made once per build folder with Wine's X11 driver (the
# unit suite's prefix uses the display-less one). Every test runs in a copy:
# each needs a Wine server of its own, bound to its own display.
wine_prefix_template() {
    local template="$1/wineprefix-e2e"
    (
        flock 9
        [[ -f "${template}/.quillpad-ready" ]] && exit 0
        rm -rf "${template}"
        WINEPREFIX="${template}" DISPLAY="" "${WINE}" wineboot -i </dev/null >/dev/null 2>&1
        WINEPREFIX="${template}" "${WINESERVER}" -w
        touch "${template}/.quillpad-ready"
    ) 9>"${template}.lock"
    echo "${template}"
}

# A copy of the template: hard links for Wine's own files, real copies of
# everything a run may write (registry, user folders).
copy_prefix() {
    local template=$1 prefix=$2 name
    cp -al "${template}" "${prefix}" 2>/dev/null || cp -a "${template}" "${prefix}"
    for name in system.reg user.reg userdef.reg; do
        cp --remove-destination "${template}/${name}" "${prefix}/${name}"
    done
    rm -rf "${prefix}/drive_c/users" "${prefix}/drive_c/ProgramData"
    cp -a "${template}/drive_c/users" "${template}/drive_c/ProgramData" "${prefix}/drive_c/"
}

wine_e2e_begin() {
    BUILD_DIR=$(realpath "$1")
    E2E_DIR=$(mktemp -d /tmp/quillpad-wine-e2e.XXXXXX)
    trap wine_e2e_end EXIT
    trap 'fail "line ${LINENO}: ${BASH_COMMAND}"' ERR
    export WINEPREFIX="${E2E_DIR}/prefix"
    copy_prefix "$(wine_prefix_template "${BUILD_DIR}")" "${WINEPREFIX}"
    start_display
    # One server for the whole test, bound to this display from the first program on.
    "${WINESERVER}" -p
    APP_DIR="${E2E_DIR}/app"
    WEBVIEW2_LOG="${E2E_DIR}/webview2.jsonl"
    export QUILLPAD_FAKE_WEBVIEW2_LOG
    QUILLPAD_FAKE_WEBVIEW2_LOG=$(windows_path "${WEBVIEW2_LOG}")
    DATA_DIR="${WINEPREFIX}/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/com.vexmora.quillpad"
    DB="${DATA_DIR}/quillpad.db"
}

wine_e2e_end() {
    WINEPREFIX="${E2E_DIR}/prefix" "${WINESERVER}" -k 2>/dev/null || true
    e2e_end
}

# The Linux path as Windows programs see it (Wine's drive Z: is the root).
windows_path() { echo "Z:${1//\//\\}"; }

# The program's folder as an installation has it: the program, the DLLs
# beside it in the build, and one WebView2Loader.dll: the test double
# (`fake`), the real one from NuGet (`real`) or none.
install_app() {
    local program=$1 loader=$2 dll
    mkdir -p "${APP_DIR}"
    cp "${program}" "${APP_DIR}/"
    APP_EXE="${APP_DIR}/$(basename "${program}")"
    for dll in "$(dirname "${program}")"/*.dll; do
        [[ -e "${dll}" && "$(basename "${dll}")" != WebView2Loader.dll ]] && cp "${dll}" "${APP_DIR}/"
    done
    case "${loader}" in
        fake) cp "${QUILLPAD_FAKE_LOADER:?}" "${APP_DIR}/WebView2Loader.dll" ;;
        real) cp "${QUILLPAD_REAL_LOADER:?}" "${APP_DIR}/WebView2Loader.dll" ;;
        none) ;;
        *) fail "install_app: unknown loader ${loader}" ;;
    esac
}

# The page script the test double plays (see tests/windows/fake_webview2/script.hpp).
use_page_script() {
    printf '%s\n' "$1" >"${E2E_DIR}/page.json"
    export QUILLPAD_FAKE_WEBVIEW2_SCRIPT
    QUILLPAD_FAKE_WEBVIEW2_SCRIPT=$(windows_path "${E2E_DIR}/page.json")
}

# What a note's page does once loaded (ui/src/note/model.ts): it reads its
# note and says it is ready, then plays `extra` (more steps, a JSON list
# without brackets); a press in it starts a drag, as a press on its header
# does. Every other page is painted blue and does nothing.
note_page_script() {
    local extra=${1:+,$1}
    cat <<SCRIPT
{"pages": [
  {"match": "#note/", "fill": "${NOTE_FILL}",
   "steps": [
     {"call": {"channel": "quillpad", "id": 1, "body": {"command": "get_note_cmd", "args": {"id": "{{id}}"}}}},
     {"wait": {"kind": "reply", "id": 1}},
     {"call": {"channel": "quillpad", "id": 2, "body": {"command": "note_ready_cmd", "args": {"id": "{{id}}"}}}},
     {"wait": {"kind": "reply", "id": 2}}${extra}],
   "on_press": [{"call": {"channel": "quillpadWindow", "id": 100, "body": {"op": "startDrag"}}}]},
  {"match": "", "fill": "#C2E0FF"}]}
SCRIPT
}
readonly NOTE_FILL="#FFF7C2"

# The usual start of a case on the program: begun, the program installed with
# the double, every note's page playing note_page_script.
wine_e2e_notes() {
    wine_e2e_begin "$1"
    install_app "$2" fake
    use_page_script "$(note_page_script)"
}

# Starts the installed program under Wine in the background; its output goes to program-<n>.log.
start_win_program() {
    local run=${#E2E_PIDS[@]}
    PROGRAM_LOG="${E2E_DIR}/program-${run}.log"
    (cd "${APP_DIR}" && SPDLOG_LEVEL="${SPDLOG_LEVEL:-debug}" exec "${WINE}" "${APP_EXE}" "$@") \
        >"${PROGRAM_LOG}" 2>&1 &
    PROGRAM_PID=$!
    E2E_PIDS+=("${PROGRAM_PID}")
}

# Runs the installed program once more in the foreground for at most `seconds`;
# returns its exit code (124 when it had to be stopped).
run_win_program() {
    local seconds=$1; shift
    (cd "${APP_DIR}" && timeout "${seconds}" "${WINE}" "${APP_EXE}" "$@") >>"${E2E_DIR}/again.log" 2>&1
}

# --- windows as the X server and the window manager see them -----------------

# The visible X window whose title is exactly `title`.
window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .; }

wait_for_window_titled() {
    wait_until "${2:-30}" window_titled "$1" || fail "no visible window titled $1"
    window_titled "$1"
}

# The visible X windows of Windows programs named `exe` (Wine sets WM_CLASS to it).
windows_of() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null; }

wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
# Wine leaves a window it does not let the window manager handle (a popup
# shown without activation, say) override-redirect: never in a taskbar.
override_redirect() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }
no_taskbar_entry() { override_redirect "$1" || has_wm_state "$1" _NET_WM_STATE_SKIP_TASKBAR; }
wm_window_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null; }
has_wm_state() { wm_state "$1" | grep -q "$2"; }
# Wine hands a layered window's constant alpha to the window manager here.
window_opacity() { xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null | grep -o '[0-9]*$'; }

# Windows' own description of the top-level windows of a window class, one
# JSON line each (window_info.exe: title, x, y, width, height, visible,
# popup, caption, toolwindow, appwindow, topmost, layered, alpha, owner,
# texts: those of its child windows).
windows_of_class() { "${WINE}" "${QUILLPAD_WINDOW_INFO:?}" "$1" 2>/dev/null | tr -d '\r'; }

# The description of the visible window of a class whose title is `title`.
window_described() {
    windows_of_class "$1" | jq -c --arg title "$2" 'select(.visible and .title == $title)' | head -n1 | grep .
}

# `wine reg query` of one value, its data only.
registry_value() {
    "${WINE}" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print; found = 1 } END { exit !found }'
}

# The note windows Windows shows, one JSON line each (see windows_of_class).
shown_notes() { windows_of_class QuillpadWindow | jq -c 'select(.visible and .title == "便签")'; }
shown_note_count_is() { [[ "$(shown_notes | grep -c .)" == "$1" ]]; }

# Starts the program and waits for the welcome note of a first run, shown
# (its X window in NOTE_WINDOW) and stored.
start_with_welcome_note() {
    start_win_program
    NOTE_WINDOW=$(wait_for_window_titled 便签)
    wait_until 20 sql_has_row "SELECT 1 FROM notes WHERE width IS NOT NULL" || fail "the first run stored no note"
}

# Stores a copy of the only note as note `id`, changed by `assignments` (SQL).
copy_note() {
    sql "CREATE TEMP TABLE copy AS SELECT * FROM notes; UPDATE copy SET id = '$1', $2;
         INSERT INTO notes SELECT * FROM copy;"
}

# The double's number for the view that shows note `id`.
view_of_note() {
    webview2_lines ".call == \"Navigate\" and (.uri | endswith(\"#note/$1\"))" | jq -r .view | head -n1
}

# A note's stored rectangle as "x,y wxh" (whole pixels: the tests run at scale 1).
stored_rect() { sql "SELECT printf('%d,%d %dx%d', x, y, width, height) FROM notes WHERE id = '$1'"; }
stored_rect_is() { [[ "$(stored_rect "$1")" == "$2" ]]; }

# --- the test double's log ------------------------------------------------------

# The log's lines that `jq` selects (one compact JSON object per line).
webview2_lines() { [[ -f "${WEBVIEW2_LOG}" ]] && jq -c "select($1)" "${WEBVIEW2_LOG}"; }
webview2_logged() { [[ -n "$(webview2_lines "$1")" ]]; }

# The shell stayed within what the runtime offers and allows: nothing the
# double leaves out, no call off the UI thread or after Close, no message
# that is not JSON, nothing from the network.
check_double_log_is_clean() {
    local bad
    bad=$(webview2_lines '.unimplemented or .wrong_thread or .after_close or .invalid_json or .network')
    [[ -z "${bad}" ]] || fail "the shell went beyond the runtime: ${bad}"
}

# On failure the double's log and Wine's output go with the Linux harness's report.
fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${E2E_DIR}" && -d "${E2E_DIR}" ]]; then
        import -window root "${E2E_DIR}/failure.png" 2>/dev/null || true
        echo "--- program output ---" >&2
        cat "${E2E_DIR}"/program-*.log "${E2E_DIR}/again.log" >&2 2>/dev/null || true
        echo "--- the WebView2 double's log (last 40 lines) ---" >&2
        tail -n 40 "${WEBVIEW2_LOG:-/nonexistent}" >&2 2>/dev/null || true
        echo "--- the program's log ---" >&2
        tail -n 40 "${DATA_DIR:-/nonexistent}"/logs/quillpad.log* >&2 2>/dev/null || true
        [[ -n "${E2E_KEEP:-}" ]] && echo "kept: ${E2E_DIR}" >&2
    fi
    exit 1
}

# At least `min` (0..1) of a screen rectangle is painted in a colour.
colour_covers() {
    local x=$1 y=$2 w=$3 h=$4 colour=$5 min=$6
    awk -v s="$(colour_share "${x}" "${y}" "${w}" "${h}" "${colour}")" -v min="${min}" 'BEGIN { exit !(s >= min) }'
}
