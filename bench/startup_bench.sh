#!/usr/bin/env bash
# Start-up cost with 1, 20 and 50 notes: time until every note window is
# visible, memory (PSS of the program and its WebKit children), number of web
# processes and idle CPU. Usage: bench/startup_bench.sh [path of quillpad]
# BENCH_NOTE_COUNTS="50 50" picks the database sizes measured; BENCH_SETTLE_S
# (default 10) is the wait after all are visible before memory and idle CPU.
set -euo pipefail
source "$(dirname "$0")/../scripts/window_manager.sh"
BIN=$(realpath "${1:-$(dirname "$0")/../build/quillpad}")
WORK=$(mktemp -d /tmp/quillpad-bench.XXXXXX)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "${pid}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "${WORK}"
}
trap cleanup EXIT

start_display() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"${WORK}/display" >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do [[ -s "${WORK}/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "${WORK}/display")"
    openbox >/dev/null 2>&1 &
    PIDS+=($!)
    wait_for_window_manager || echo "the window manager did not start" >&2
}

now_ms() { date +%s%3N; }
visible_notes() { xdotool search --onlyvisible --name 便签 2>/dev/null | wc -l; }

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

# A data folder whose database holds `count` notes laid out on the screen.
seed_data_folder() {
    local count=$1 config="${WORK}/config-$1"
    export XDG_CONFIG_HOME="${config}"
    "${BIN}" >/dev/null 2>&1 &  # one run creates the schema (and a welcome note)
    local pid=$!
    until sqlite3 "${config}/com.vexmora.quillpad/quillpad.db" "SELECT 1 FROM notes" 2>/dev/null | grep -q 1; do
        sleep 0.2
    done
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
    {
        echo "BEGIN; DELETE FROM notes;"
        for ((i = 0; i < count; i++)); do
            printf "INSERT INTO notes (id, content, x, y, width, height, created_at, updated_at) VALUES ('%024x', 'note %d', %d, %d, 220, 180, %d, %d);\n" \
                "$((i + 1))" "${i}" "$((20 + (i % 10) * 170))" "$((20 + (i / 10) * 200))" "$((i + 1))" "$((i + 1))"
        done
        echo "COMMIT;"
    } | sqlite3 "${config}/com.vexmora.quillpad/quillpad.db"
}

measure() {
    local count=$1
    seed_data_folder "${count}"
    local start end pid
    start=$(now_ms)
    "${BIN}" >/dev/null 2>&1 &
    pid=$!
    PIDS+=("${pid}")
    until (($(visible_notes) >= count)); do sleep 0.05; done
    end=$(now_ms)
    sleep "${BENCH_SETTLE_S:-10}"  # let the pages settle before measuring memory and idle load
    local pss processes ticks_before ticks_after hz
    pss=$(total_pss_kb "${pid}")
    processes=$(web_process_count "${pid}")
    hz=$(getconf CLK_TCK)
    ticks_before=$(cpu_ticks "${pid}")
    sleep 10
    ticks_after=$(cpu_ticks "${pid}")
    printf "%-6s %-11s %-9s %-14s %s\n" "${count}" "$((end - start))" "$((pss / 1024))" "${processes}" \
        "$(awk -v d=$((ticks_after - ticks_before)) -v hz="${hz}" 'BEGIN { printf "%.1f", d * 100 / (hz * 10) }')"
    kill "${pid}"; wait "${pid}" 2>/dev/null || true
}

start_display
printf "%-6s %-11s %-9s %-14s %s\n" notes startup_ms pss_mb web_processes idle_cpu_pct
for count in ${BENCH_NOTE_COUNTS:-1 20 50}; do measure "${count}"; done
