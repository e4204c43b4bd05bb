# Shared helpers of the end-to-end tests: a private X display with a window
# manager, a fresh data folder, and the program started from the build.
# Usage: source lib.sh; e2e_begin <path of the quillpad binary>
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/window_manager.sh"

E2E_PIDS=()
E2E_DIR=""
PROGRAM_PID=""

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${E2E_DIR}" && -d "${E2E_DIR}" ]]; then
        import -window root "${E2E_DIR}/failure.png" 2>/dev/null || true
        window_manager_ready || echo "(no window manager is running)" >&2
        sed 's/^/openbox: /' "${E2E_DIR}/openbox.log" >&2 2>/dev/null || true
        echo "--- program output ---" >&2
        cat "${E2E_DIR}"/program-*.log >&2 2>/dev/null || true
        echo "--- end of the program's log ---" >&2
        tail -n 40 "${DATA_DIR:-/nonexistent}"/logs/quillpad.log.* >&2 2>/dev/null || true
    fi
    exit 1
}

e2e_end() {
    local pid
    # A stopped process would never act on the request to end.
    for pid in "${E2E_PIDS[@]}"; do kill -CONT "${pid}" 2>/dev/null || true; kill "${pid}" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "${pid}" 2>/dev/null || true; done
    [[ -n "${E2E_KEEP:-}" ]] || rm -rf "${E2E_DIR}"
}

# Waits until `command...` succeeds, for at most `seconds`.
wait_until() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

display_answers() { DISPLAY=$1 xprop -root >/dev/null 2>&1; }

# Ends the newest of E2E_PIDS and forgets it.
end_newest_pid() {
    kill "${E2E_PIDS[-1]}" 2>/dev/null || true
    wait "${E2E_PIDS[-1]}" 2>/dev/null || true
    unset 'E2E_PIDS[-1]'
}

# Starts an X server that reports its display number into `file`, sets
# XVFB_DISPLAY and waits until the server answers there.
start_xvfb() {
    local file=$1
    : >"${file}"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"${file}" >>"${E2E_DIR}/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 30 test -s "${file}" || return 1
    XVFB_DISPLAY=":$(head -n1 "${file}")"
    wait_until 10 display_answers "${XVFB_DISPLAY}"
}

openbox_up_or_gone() { window_manager_ready || process_gone "${E2E_PIDS[-1]}"; }

# Starts openbox on $DISPLAY; fails when it ends without coming up.
start_openbox() {
    openbox >>"${E2E_DIR}/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 30 openbox_up_or_gone && window_manager_ready
}

# Many tests start and end X servers at once, and one that is ending removes
# its lock and socket files by number, also when that number has just been
# given to a new server: then the new one may not take clients. Such a
# display is given up for a server with another number.
start_display() {
    local attempt
    for attempt in 1 2 3; do
        if start_xvfb "${E2E_DIR}/display"; then
            export DISPLAY=${XVFB_DISPLAY}
            start_openbox && return
            end_newest_pid  # openbox
        fi
        end_newest_pid  # Xvfb
        echo "no usable X display on ${XVFB_DISPLAY:-(none)} (attempt ${attempt})" >&2
    done
    fail "no X server with a window manager: $(cat "${E2E_DIR}/xvfb.log" 2>/dev/null)"
}

# A second display without a window manager, for a program that must not
# show its windows on the first; its number goes to XVFB_DISPLAY.
start_other_display() {
    local attempt
    for attempt in 1 2 3; do
        start_xvfb "$1" && return
        end_newest_pid
    done
    fail "no other X server"
}

e2e_begin() {
    QUILLPAD_BIN=$(realpath "$1")
    [[ -x "${QUILLPAD_BIN}" ]] || fail "no program at $1"
    E2E_DIR=$(mktemp -d /tmp/quillpad-e2e.XXXXXX)
    trap e2e_end EXIT
    trap 'fail "line ${LINENO}: ${BASH_COMMAND}"' ERR
    export XDG_CONFIG_HOME="${E2E_DIR}/config"
    export XDG_RUNTIME_DIR="${E2E_DIR}/runtime"
    mkdir -p "${XDG_CONFIG_HOME}" "${XDG_RUNTIME_DIR}"
    chmod 700 "${XDG_RUNTIME_DIR}"
    DATA_DIR="${XDG_CONFIG_HOME}/com.vexmora.quillpad"
    DB="${DATA_DIR}/quillpad.db"
    start_display
}

# A notification area for the tray icon: trayer's panel at the top right.
start_tray_host() {
    trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
        --SetDockType true >"${E2E_DIR}/trayer.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 10 xdotool search --class '^trayer$' || fail "trayer did not start"
}

# The program's tray icon, once the notification area has taken it in and
# given it its size (it starts as a 1 x 1 window).
tray_icon() {
    local icon
    icon=$(xdotool search --onlyvisible --class '^com\.vexmora\.quillpad$' | head -n1 | grep .) || return 1
    [[ "$(geometry_of "${icon}")" =~ \ ([0-9]+)x([0-9]+)$ ]] || return 1
    (( BASH_REMATCH[1] >= 16 && BASH_REMATCH[2] >= 16 )) || return 1
    echo "${icon}"
}

# A click (or, given a count, several) in the middle of the tray icon.
click_tray_icon() {
    local button=$1 count=${2:-1} icon
    # A search can fail while many windows map or unmap at once: ask again.
    wait_until 10 tray_icon || fail "no tray icon"
    icon=$(tray_icon) || fail "no tray icon"
    xdotool mousemove --window "${icon}" 16 15 click --repeat "${count}" --delay 100 "${button}"
}

# Opens the tray menu with a right click and picks the item `downs` lines
# below the top (separators are skipped by the keyboard).
choose_tray_item() {
    click_tray_icon 3
    wait_until 5 tray_menu_open || fail "a right click opened no tray menu"
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 100 "${keys[@]}" Return
    wait_until 5 tray_menu_closed || fail "the tray menu stayed open"
}

# The program's popup menu is on screen.
tray_menu_open() {
    local window
    for window in $(xdotool search --onlyvisible --class quillpad 2>/dev/null); do
        xprop -id "${window}" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU &&
            return 0
    done
    return 1
}

tray_menu_closed() { ! tray_menu_open; }

# Starts the program in the background; its output goes to program-<n>.log.
start_program() {
    local run=$(( ${#E2E_PIDS[@]} ))
    PROGRAM_LOG="${E2E_DIR}/program-${run}.log"
    # Debug level logs each command: a failure's log shows what the pages asked.
    SPDLOG_LEVEL="${SPDLOG_LEVEL:-debug}" "${QUILLPAD_BIN}" >"${PROGRAM_LOG}" 2>&1 &
    PROGRAM_PID=$!
    E2E_PIDS+=("${PROGRAM_PID}")
}

stop_program() {
    kill "${PROGRAM_PID}" 2>/dev/null || true
    wait "${PROGRAM_PID}" 2>/dev/null || true
}

program_running() { kill -0 "${PROGRAM_PID}" 2>/dev/null; }

# A process that has ended, reaped or not.
process_gone() { [[ ! -e "/proc/$1" ]] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

# Starts `binary` (default: the program) once more in the foreground for at
# most `seconds`; its output goes to again.log. Returns its exit code (124
# when it had to be stopped).
start_again() {
    local seconds=$1 binary=${2:-${QUILLPAD_BIN}}
    timeout "${seconds}" "${binary}" >>"${E2E_DIR}/again.log" 2>&1
}

live_note_count() { sql "SELECT count(*) FROM notes WHERE deleted = 0"; }
note_count_is() { [[ "$(live_note_count)" == "$1" ]]; }
visible_window_count_is() { [[ "$(xdotool search --onlyvisible --name "$1" | wc -l)" == "$2" ]]; }

visible_window() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }

wait_for_visible_window() {
    wait_until "${2:-30}" visible_window "$1" || fail "no visible window named $1"
    visible_window "$1"
}

# "x,y wxh" of a window as the X server has it.
geometry_of() {
    xdotool getwindowgeometry "$1" | tr -d '\n' |
        sed 's/.*Position: \([0-9]*\),\([0-9]*\).*Geometry: \([0-9]*\)x\([0-9]*\).*/\1,\2 \3x\4/'
}

geometry_is() { [[ "$(geometry_of "$1")" == "$2" ]]; }

# Lines of the program's log that contain a text.
log_count() { cat "${DATA_DIR}"/logs/quillpad.log.* 2>/dev/null | grep -c -- "$1" || true; }

window_is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }

# Gives a window the keyboard as a person would: a click into it at x y.
# Should the window manager not take the click as a focus change, it is asked
# to activate the window instead.
click_to_focus() {
    local window=$1 x=$2 y=$3 attempt
    for attempt in 1 2 3; do
        xdotool mousemove "${x}" "${y}" click 1
        wait_until 2 window_is_active "${window}" && return
    done
    xdotool windowactivate "${window}" 2>/dev/null || true
    wait_until 5 window_is_active "${window}" && return
    local active
    active=$(xdotool getactivewindow 2>&1 || true)
    fail "could not focus window ${window}; active: ${active} ($(xdotool getwindowname "${active}" 2>&1 || true)); $(xwininfo -id "${window}" 2>&1 | grep -E 'Map State|Absolute|Width|Height' | tr -s ' \n' ' ')"
}

sql() { sqlite3 -batch -noheader -cmd ".timeout 5000" "${DB}" "$1"; }

# Succeeds when the query returns at least one row.
sql_has_row() { [[ -n "$(sql "$1")" ]]; }

# Fraction (0..1) of the pixels of a rectangle of a screenshot within 8% of a colour.
colour_share_in() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 colour=$6
    convert "${shot}" -crop "${w}x${h}+${x}+${y}" +repage -fuzz 8% -fill white -opaque "${colour}" \
        -fill black +opaque white -colorspace gray -format '%[fx:mean]' info:
}

# The same on the screen as it is now.
colour_share() {
    local shot="${E2E_DIR}/screen.png"
    import -window root "${shot}"
    colour_share_in "${shot}" "$@"
}

# The colour of one screen pixel, as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1; }

# A drag with the primary button from x y to x y, pressing in a drag region.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    sleep 0.3
    xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.2
    xdotool mousemove "$3" "$4"
    sleep 0.3
    xdotool mouseup 1
}

# The welcome note's card, at its first place, is painted in the amber scheme.
welcome_card_is_amber() {
    awk -v s="$(colour_share 160 260 276 200 '#FFF7C2')" 'BEGIN { exit !(s > 0.6) }'
}

click() { xdotool mousemove "$1" "$2" click 1; }

# On the first note window at its first place: the ⋯ button and its 设置 item.
readonly NOTE_MORE_BUTTON=(401 164) NOTE_SETTINGS_ITEM=(225 285)

# Opens the settings window from the first note's ⋯ menu, moves it to x,y
# and prints its window id.
open_settings_at() {
    click "${NOTE_MORE_BUTTON[@]}"
    sleep 1
    click "${NOTE_SETTINGS_ITEM[@]}"
    wait_until 30 visible_window "Tacklo 设置" || fail "the settings window did not open"
    sleep 1  # openbox frames a decorated window by unmapping and mapping it again
    local settings
    settings=$(wait_for_visible_window "Tacklo 设置")
    xdotool windowmove "${settings}" "$1" "$2"
    sleep 2
    echo "${settings}"
}
