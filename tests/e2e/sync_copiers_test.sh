#!/usr/bin/env bash
# Two instances, each syncing with a folder of its own, the two folders
# copied both ways by a real copier (rsync, then unison), B's clock an hour
# behind (libfaketime). Words typed in turn through the note pages all end
# up on both, with no conflict copy, and a deletion made on B stays deleted.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

FAKETIME_LIB=$(find /usr/lib -name 'libfaketime.so.1' 2>/dev/null | head -n1)
[[ -n "${FAKETIME_LIB}" ]] || fail "libfaketime is not installed"
command -v rsync >/dev/null || fail "rsync is not installed"
command -v unison >/dev/null || fail "unison is not installed"

home_of() { echo "${E2E_DIR}/$1/home-$2"; }
db_of() { echo "$(home_of "$1" "$2")/config/com.vexmora.quillpad/quillpad.db"; }
sql_on() { sqlite3 -batch -noheader -cmd ".timeout 5000" "$(db_of "${RUN}" "$1")" "$2"; }
row_is() { [[ "$(sql_on "$1" "$2")" == "$3" ]]; }
windows_of() { xdotool search --onlyvisible --pid "$1" --name 便签 2>/dev/null | sort; }

# A makes the note both type into, at a place of its own, so that its
# window is found by where it is on both instances.
readonly CREATE_SHARED_NOTE='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args })).then(JSON.parse);
await new Promise((settle) => setTimeout(settle, 1000));
return (await call("create_note_cmd", { opts: { content: "共同便签", atX: 700, atY: 90 } })).id;'

# B deletes the note that A marks by typing "delete-now" into it, through
# the bridge as the page's ✕ does.
readonly DELETE_WHEN_MARKED='
const call = (command, args) =>
    window.webkit.messageHandlers.quillpad.postMessage(JSON.stringify({ command, args })).then(JSON.parse);
for (;;) {
    const marked = (await call("list_notes_cmd", {})).find((n) => n.content.includes("delete-now"));
    if (marked) {
        await call("delete_note_cmd", { id: marked.id });
        return marked.id;
    }
    await new Promise((settle) => setTimeout(settle, 300));
}'

start_computer() {
    local name=$1 device=$2 home folder
    home=$(home_of "${RUN}" "${name}")
    folder="${E2E_DIR}/${RUN}/folder-${name}"
    mkdir -p "${home}/config/com.vexmora.quillpad" "${home}/runtime" "${folder}"
    chmod 700 "${home}/runtime"
    printf '{"general":{"deviceName":"%s"},"sync":{"enabled":true,"dir":"%s","intervalSec":1}}' \
        "${device}" "${folder}" >"${home}/config/com.vexmora.quillpad/config.json"
    local clock=(env QUILLPAD_E2E_PROBE_SCRIPT="${CREATE_SHARED_NOTE}")
    [[ "${name}" == B ]] && clock=(env LD_PRELOAD="${FAKETIME_LIB}" FAKETIME="-1h" FAKETIME_DONT_FAKE_MONOTONIC=1
        QUILLPAD_E2E_PROBE_SCRIPT="${DELETE_WHEN_MARKED}")
    XDG_CONFIG_HOME="${home}/config" XDG_RUNTIME_DIR="${home}/runtime" SPDLOG_LEVEL=debug \
        "${clock[@]}" "${QUILLPAD_BIN}" >"${E2E_DIR}/program-${RUN}-${name}.log" 2>&1 &
    E2E_PIDS+=($!)
    eval "PID_${name}=$!"
}

# Copies the two folders both ways every second, as a person would set it up.
start_copier() {
    local a="${E2E_DIR}/${RUN}/folder-A" b="${E2E_DIR}/${RUN}/folder-B"
    case "${RUN}" in
        rsync) while :; do
                   rsync -rtucO --exclude='.*.tmp-*' "${a}/" "${b}/" 2>/dev/null || true
                   rsync -rtucO --exclude='.*.tmp-*' "${b}/" "${a}/" 2>/dev/null || true
                   sleep 1
               done & ;;
        unison) mkdir -p "${E2E_DIR}/unison"
                while :; do
                    UNISON="${E2E_DIR}/unison" unison "${a}" "${b}" -batch -auto -times -silent \
                        -prefer newer -ignore 'Name .*.tmp-*' >/dev/null 2>&1 || true
                    sleep 1
                done & ;;
    esac
    E2E_PIDS+=($!)
}

type_into() {
    local window=$1 text=$2
    # The notes of both instances open at one place: raise this one first.
    xdotool windowactivate --sync "${window}" 2>/dev/null || true
    eval "$(xdotool getwindowgeometry --shell "${window}")"
    click_to_focus "${window}" $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool key --clearmodifiers ctrl+End
    xdotool type --delay 40 " ${text}"
}

content_has() { [[ "$(sql_on "$1" "SELECT content FROM notes WHERE id='${NOTE}'")" == *"$2"* ]]; }

# The window of instance $1 at the shared note's place.
window_at_place() {
    local w
    for w in $(windows_of "$1"); do
        eval "$(xdotool getwindowgeometry --shell "${w}")"
        if (( X > 650 && X < 760 && Y > 40 && Y < 160 && WIDTH > 150 )); then echo "${w}"; return 0; fi
    done
    return 1
}

run_with() {
    RUN=$1
    local words=("${@:2}") word i
    mkdir -p "${E2E_DIR}/${RUN}"
    start_computer A 甲
    start_computer B 乙
    start_copier
    DATA_DIR="$(home_of "${RUN}" B)/config/com.vexmora.quillpad"
    wait_until 60 window_at_place "${PID_A}" || fail "${RUN}: A shows no window of the shared note"
    NOTE=$(sql_on A "SELECT id FROM notes WHERE content='共同便签'")
    wait_until 60 window_at_place "${PID_B}" || fail "${RUN}: the shared note did not reach B with a window"
    sleep 1
    WINDOW_A=$(window_at_place "${PID_A}")
    WINDOW_B=$(window_at_place "${PID_B}")
    # Side by side, so that a click finds the one meant.
    xdotool windowmove "${WINDOW_B}" 300 90
    sleep 1
    for i in "${!words[@]}"; do
        word=${words[$i]}
        if (( i % 2 == 0 )); then
            type_into "${WINDOW_A}" "${word}"
            wait_until 30 content_has B "${word}" || fail "${RUN}: ${word} typed on A did not reach B"
        else
            type_into "${WINDOW_B}" "${word}"
            wait_until 30 content_has A "${word}" || fail "${RUN}: ${word} typed on B (clock behind) did not reach A"
        fi
    done
    sleep 4  # quiet
    local a_text b_text
    a_text=$(sql_on A "SELECT content FROM notes WHERE id='${NOTE}'")
    b_text=$(sql_on B "SELECT content FROM notes WHERE id='${NOTE}'")
    [[ "${a_text}" == "${b_text}" ]] || fail "${RUN}: the two differ after quiet: '${a_text}' / '${b_text}'"
    for word in "${words[@]}"; do [[ "${a_text}" == *"${word}"* ]] || fail "${RUN}: ${word} is missing: ${a_text}"; done
    row_is A "SELECT count(*) FROM notes WHERE source LIKE 'conflict:%'" 0 || fail "${RUN}: a conflict copy on A"
    row_is B "SELECT count(*) FROM notes WHERE source LIKE 'conflict:%'" 0 || fail "${RUN}: a conflict copy on B"

    # A marks the note; B (an hour behind) deletes it; it stays deleted on both.
    type_into "${WINDOW_A}" delete-now
    wait_until 30 row_is B "SELECT deleted FROM notes WHERE id='${NOTE}'" 1 || fail "${RUN}: B did not delete the note"
    wait_until 30 row_is A "SELECT deleted FROM notes WHERE id='${NOTE}'" 1 || fail "${RUN}: the deletion did not reach A"
    sleep 6  # several cycles and copies
    row_is A "SELECT deleted FROM notes WHERE id='${NOTE}'" 1 || fail "${RUN}: the note came back on A"
    row_is B "SELECT deleted FROM notes WHERE id='${NOTE}'" 1 || fail "${RUN}: the note came back on B"
    kill -0 "${PID_A}" && kill -0 "${PID_B}" || fail "${RUN}: an instance ended"
    kill "${PID_A}" "${PID_B}"
    wait "${PID_A}" "${PID_B}" 2>/dev/null || true
}

run_with rsync a-one b-one a-two b-two
run_with unison a-three b-three
echo "PASS"
