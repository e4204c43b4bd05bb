#!/usr/bin/env bash
# Start-up cost of the program beside its floor (bench/startup_floor: bare
# web-view windows sharing one web process), on the same seeded notes, runs
# alternating between the two. Per number of notes it prints the medians of:
# time until every note window is visible, PSS summed over the program and all
# its child processes, the number of web processes and idle CPU after
# settling; then memory growth per note and start-up time per note between
# sizes.
#
# Usage: bench/startup_bench.sh [quillpad [startup_floor]]
#   BENCH_NOTE_COUNTS  numbers of notes measured (default "1 50 150 300")
#   BENCH_RUNS         runs of each program per size (default 3)
#   BENCH_SETTLE_S     wait after all are visible, before memory (default 20)
#   BENCH_IDLE_S       span over which idle CPU is measured (default 15)
#   BENCH_SLEEP_S      when set, notes sleep after this many idle seconds and a
#                      second table follows: PSS once every note sleeps, start-up
#                      from the pictures they left, and pointer-enter to a live
#                      page with the web process ended and with it running
set -euo pipefail
HERE=$(dirname "$0")
source "${HERE}/../scripts/window_manager.sh"
BIN=$(realpath "${1:-${HERE}/../build/quillpad}")
FLOOR=$(realpath "${2:-${HERE}/../build/bench/startup_floor}")
WAIT_MAPPED=$(dirname "${FLOOR}")/wait_mapped
COUNTS=${BENCH_NOTE_COUNTS:-1 50 150 300}
RUNS=${BENCH_RUNS:-3}
WORK=$(mktemp -d /tmp/quillpad-bench.XXXXXX)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "${pid}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "${WORK}"
}
trap cleanup EXIT

# An X server with a window manager; false when the display it reports
# takes no clients (a server ending beside it may remove its files).
start_display_once() {
    local xvfb wm
    : >"${WORK}/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${WORK}/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do [[ -s "${WORK}/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "${WORK}/display")"
    openbox >/dev/null 2>&1 &
    wm=$!
    if xprop -root >/dev/null 2>&1 && wait_for_window_manager; then
        PIDS+=("${xvfb}" "${wm}")
        return 0
    fi
    kill "${wm}" "${xvfb}" 2>/dev/null || true
    wait "${wm}" "${xvfb}" 2>/dev/null || true
    return 1
}

start_display() {
    local attempt
    for attempt in 1 2 3; do
        start_display_once && break
        echo "no usable X display on ${DISPLAY} (attempt ${attempt})" >&2
        ((attempt < 3)) || { echo "no X server with a window manager" >&2; exit 1; }
    done
    # Transparent windows are composited on a real desktop too.
    xcompmgr >/dev/null 2>&1 &
    PIDS+=($!)
}

now_ms() { date +%s%3N; }

# The program's process and all its descendants.
process_tree() {
    local root=$1 pid ppid
    echo "${root}"
    for stat in /proc/[0-9]*/stat; do
        read -r pid _ _ ppid _ 2>/dev/null <"${stat}" || continue
        [[ "${ppid}" == "${root}" ]] && process_tree "${pid}"
    done
}

total_pss_kb() {
    local total=0 pid kb
    for pid in $(process_tree "$1"); do
        kb=$(awk '/^Pss:/ {print $2}' "/proc/${pid}/smaps_rollup" 2>/dev/null || echo 0)
        total=$((total + ${kb:-0}))
    done
    echo "${total}"
}

web_process_count() {
    local count=0 pid
    for pid in $(process_tree "$1"); do
        [[ "$(cat "/proc/${pid}/comm" 2>/dev/null)" == WebKitWebProces* ]] && count=$((count + 1))
    done
    echo "${count}"
}

cpu_ticks() {
    local total=0 pid fields
    for pid in $(process_tree "$1"); do
        fields=$(sed 's/.*) //' "/proc/${pid}/stat" 2>/dev/null) || continue
        set -- ${fields}
        total=$((total + ${12} + ${13}))  # utime + stime
    done
    echo "${total}"
}

# A pristine data folder whose database holds `count` notes in a grid that
# fits the screen (overlapping from 10 notes on), and the same rectangles as
# "x y width height" lines for the floor.
seed_notes() {
    local count=$1 home="${WORK}/seed-$1"
    local db="${home}/config/com.vexmora.quillpad/quillpad.db"
    mkdir -p "${home}"
    XDG_CONFIG_HOME="${home}/config" XDG_DATA_HOME="${home}/data" XDG_CACHE_HOME="${home}/cache" \
        "${BIN}" >/dev/null 2>&1 &  # one run creates the schema (and a welcome note)
    local pid=$!
    until sqlite3 "${db}" "SELECT 1 FROM notes" 2>/dev/null | grep -q 1; do
        kill -0 "${pid}" 2>/dev/null || { echo "the program ended before it stored a note" >&2; exit 1; }
        sleep 0.2
    done
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    rm -rf "${home}/data" "${home}/cache"
    local columns=$((count < 10 ? 10 : 20)) step_x=$((count < 10 ? 170 : 85)) step_y
    step_y=$((count <= 50 ? 200 : 55))
    {
        echo "BEGIN; DELETE FROM notes;"
        for ((i = 0; i < count; i++)); do
            printf "INSERT INTO notes (id, content, x, y, width, height, created_at, updated_at) VALUES ('%024x', 'note %d', %d, %d, 220, 180, %d, %d);\n" \
                "$((i + 1))" "${i}" "$((20 + (i % columns) * step_x))" "$((20 + (i / columns) * step_y))" "$((i + 1))" "$((i + 1))"
        done
        echo "COMMIT;"
    } | sqlite3 "${db}"
    sqlite3 -separator ' ' "${db}" "SELECT CAST(x AS INTEGER), CAST(y AS INTEGER), CAST(width AS INTEGER), CAST(height AS INTEGER) FROM notes ORDER BY id" >"${home}/rects"
}

# Starts one program on a copy of the seeded notes and prints
# "startup_ms pss_kb web_processes idle_cpu_pct".
measure_once() {
    local kind=$1 count=$2 home="${WORK}/run"
    rm -rf "${home}"
    cp -a "${WORK}/seed-${count}" "${home}"
    export XDG_CONFIG_HOME="${home}/config" XDG_DATA_HOME="${home}/data" XDG_CACHE_HOME="${home}/cache"
    local start end pid waiter
    # Listens for the windows being mapped; polling hundreds of windows would
    # load the X server the programs depend on.
    "${WAIT_MAPPED}" 便签 "${count}" 300 >"${WORK}/mapped" &
    waiter=$!
    until grep -q ready "${WORK}/mapped"; do
        kill -0 "${waiter}" 2>/dev/null || { echo "wait_mapped could not listen on the display" >&2; return 1; }
        sleep 0.02
    done
    start=$(now_ms)
    if [[ "${kind}" == floor ]]; then "${FLOOR}" "${home}/rects" >/dev/null 2>&1 &
    else "${BIN}" >/dev/null 2>&1 &
    fi
    pid=$!
    PIDS+=("${pid}")
    if ! wait "${waiter}"; then
        echo "${kind} run at ${count} notes left out: not all windows came" >&2
        kill "${pid}"; wait "${pid}" 2>/dev/null || true
        return 1
    fi
    end=$(tail -n1 "${WORK}/mapped")
    sleep "${BENCH_SETTLE_S:-20}"  # let the pages settle before measuring memory and idle load
    local pss processes ticks_before ticks_after idle_s=${BENCH_IDLE_S:-15}
    pss=$(total_pss_kb "${pid}")
    processes=$(web_process_count "${pid}")
    ticks_before=$(cpu_ticks "${pid}")
    sleep "${idle_s}"
    ticks_after=$(cpu_ticks "${pid}")
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    awk -v d=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" -v s="${idle_s}" \
        'BEGIN { printf "%.2f", d * 100 / (hz * s) }' | xargs echo "$((end - start))" "${pss}" "${processes}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Medians of the columns of "${WORK}/<kind>-<count>" (one line per run).
medians() {
    local file=$1 column
    for column in 1 2 3 4; do cut -d' ' -f"${column}" "${file}" | median; done | xargs
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

measure_size() {
    local count=$1 run kind
    seed_notes "${count}"
    for ((run = 0; run < RUNS; run++)); do
        for kind in floor real; do measure_once "${kind}" "${count}" >>"${WORK}/${kind}-${count}" || true; done
    done
    if [[ ! -s "${WORK}/floor-${count}" || ! -s "${WORK}/real-${count}" ]]; then
        echo "${count}: no complete run of one of the two" >&2
        return
    fi
    read -r f_ms f_pss f_procs f_cpu <<<"$(medians "${WORK}/floor-${count}")"
    read -r r_ms r_pss r_procs r_cpu <<<"$(medians "${WORK}/real-${count}")"
    printf "%-6s %8s %8s %6s | %8.1f %8.1f %6s | %5s %5s | %6s %6s\n" "${count}" \
        "${f_ms}" "${r_ms}" "$(ratio "${r_ms}" "${f_ms}")" \
        "$(awk -v k="${f_pss}" 'BEGIN { print k / 1024 }')" "$(awk -v k="${r_pss}" 'BEGIN { print k / 1024 }')" \
        "$(ratio "${r_pss}" "${f_pss}")" "${f_procs}" "${r_procs}" "${f_cpu}" "${r_cpu}"
    echo "${count} ${f_ms} ${r_ms} ${f_pss} ${r_pss}" >>"${WORK}/summary"
}

# Memory added and start-up time per note, from the smallest size to each
# other size (the growth) and between consecutive sizes (whether it stays linear).
print_growth() {
    [[ -s "${WORK}/summary" ]] || { echo "no size measured completely" >&2; return 1; }
    echo
    echo "span       floor_ms/note real_ms/note  floor_MB/note real_MB/note  ratio"
    awk 'function row(a, b,   n, fp, rp) {
        n = c[b] - c[a]; fp = (fps[b] - fps[a]) / n / 1024; rp = (rps[b] - rps[a]) / n / 1024
        printf "%4d-%-4d %13.1f %12.1f %14.2f %12.2f %6.2f\n", c[a], c[b],
            (fms[b] - fms[a]) / n, (rms[b] - rms[a]) / n, fp, rp, (fp ? rp / fp : 0)
    }
    { c[NR] = $1; fms[NR] = $2; rms[NR] = $3; fps[NR] = $4; rps[NR] = $5 }
    END {
        for (i = 2; i <= NR; i++) row(1, i)
        for (i = 3; i <= NR; i++) row(i - 1, i)
    }' "${WORK}/summary"
}

log_lines() { cat "$1"/config/com.vexmora.quillpad/logs/quillpad.log.* 2>/dev/null | grep -c -- "$2" || true; }

# Waits up to `seconds` until the log of `home` holds more than `count` lines with `text`.
await_log() {
    local home=$1 text=$2 count=$3 seconds=$4 deadline
    deadline=$(($(now_ms) + seconds * 1000))
    until (($(log_lines "${home}" "${text}") > count)); do
        (($(now_ms) < deadline)) || return 1
        sleep 0.01
    done
}

# Milliseconds from the pointer entering x y to the note there showing its live page.
wake_ms() {
    local home=$1 x=$2 y=$3 woken start
    woken=$(log_lines "${home}" " woken")
    start=$(now_ms)
    xdotool mousemove "${x}" "${y}"
    await_log "${home}" " woken" "${woken}" 10 || { echo "-"; return; }
    echo $(($(now_ms) - start))
}

# One run with sleeping notes: "asleep_pss_kb asleep_web cold_wake_ms warm_wake_ms
# picture_start_ms picture_pss_kb".
measure_sleeping_once() {
    local count=$1 home="${WORK}/sleep" pid waiter start end
    rm -rf "${home}"
    cp -a "${WORK}/seed-${count}" "${home}"
    export XDG_CONFIG_HOME="${home}/config" XDG_DATA_HOME="${home}/data" XDG_CACHE_HOME="${home}/cache"
    export QUILLPAD_SLEEP_AFTER_SECONDS="${BENCH_SLEEP_S}" SPDLOG_LEVEL=debug
    xdotool mousemove 1919 1079
    "${BIN}" >/dev/null 2>&1 &
    pid=$!
    PIDS+=("${pid}")
    await_log "${home}" " asleep" $((count - 1)) $((BENCH_SLEEP_S + 120)) || { kill "${pid}"; return 1; }
    sleep 5
    local pss web cold warm=-
    pss=$(total_pss_kb "${pid}")
    web=$(web_process_count "${pid}")
    cold=$(wake_ms "${home}" 40 40)  # only the first note covers its top-left corner
    ((count < 20)) || warm=$(wake_ms "${home}" 1840 40)  # the 20th, at the end of the first row
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    # Woken notes left no picture behind: put them to sleep again first.
    xdotool mousemove 1919 1079
    "${BIN}" >/dev/null 2>&1 &
    pid=$!
    await_log "${home}" " asleep" $(($(log_lines "${home}" " asleep") + (count < 20 ? 0 : 1))) \
        $((BENCH_SLEEP_S + 120)) || true
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    "${WAIT_MAPPED}" 便签 "${count}" 300 >"${WORK}/mapped" &
    waiter=$!
    until grep -q ready "${WORK}/mapped"; do sleep 0.02; done
    start=$(now_ms)
    "${BIN}" >/dev/null 2>&1 &
    pid=$!
    wait "${waiter}" || { kill "${pid}"; return 1; }
    end=$(tail -n1 "${WORK}/mapped")
    sleep "${BENCH_SETTLE_S:-20}"
    echo "${pss} ${web} ${cold} ${warm} $((end - start)) $(total_pss_kb "${pid}")"
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    unset QUILLPAD_SLEEP_AFTER_SECONDS
}

measure_sleeping() {
    local count=$1 run file="${WORK}/sleeping-${count}"
    for ((run = 0; run < RUNS; run++)); do measure_sleeping_once "${count}" >>"${file}" || true; done
    [[ -s "${file}" ]] || { echo "${count}: no complete run with sleeping notes" >&2; return; }
    local column values=()
    for column in 1 2 3 4 5 6; do values+=("$(cut -d' ' -f"${column}" "${file}" | { grep -v '^-$' || true; } | median)"); done
    local awake_ms awake_pss
    read -r _ _ awake_ms _ awake_pss <<<"$(grep "^${count} " "${WORK}/summary")"
    printf "%-6s %9.1f %6s | %8s %8s %6s | %9.1f %9s %9s\n" "${count}" \
        "$(awk -v k="${values[0]}" 'BEGIN { print k / 1024 }')" "${values[1]}" \
        "${awake_ms}" "${values[4]}" "$(ratio "${values[4]}" "${awake_ms}")" \
        "$(awk -v k="${values[5]}" 'BEGIN { print k / 1024 }')" "${values[2]:--}" "${values[3]:--}"
}

print_sleeping() {
    [[ -n "${BENCH_SLEEP_S:-}" && -s "${WORK}/summary" ]] || return 0
    echo
    echo "notes sleeping after ${BENCH_SLEEP_S} s; start_ms: awake start (above) and start from pictures"
    printf "%-6s %9s %6s | %8s %8s %6s | %9s %9s %9s\n" notes asleep_MB r_web awake_ms pict_ms ratio \
        pict_MB wake_cold wake_warm
    for count in ${COUNTS}; do measure_sleeping "${count}"; done
}

start_display
# A runtime folder of its own: the single-instance lock lives there, and a
# program started elsewhere on the machine must not take this one's start.
export XDG_RUNTIME_DIR="${WORK}/runtime"
mkdir -m 700 "${XDG_RUNTIME_DIR}"
echo "medians of ${RUNS} runs each; floor = bench/startup_floor, real = quillpad"
printf "%-6s %8s %8s %6s | %8s %8s %6s | %5s %5s | %6s %6s\n" notes floor_ms real_ms ratio \
    floor_MB real_MB ratio f_web r_web f_cpu% r_cpu%
for count in ${COUNTS}; do measure_size "${count}"; done
print_growth
print_sleeping
