#!/usr/bin/env bash
# Builds Quillpad and starts it. Without a display it starts its own virtual
# one (Xvfb + openbox) so that the program can still be run and looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/window_manager.sh

if [[ -x scripts/setup-deps.sh || -f scripts/setup-deps.sh ]]; then
    bash scripts/setup-deps.sh
fi

BUILD_DIR=${QUILLPAD_BUILD_DIR:-build}
cmake -G Ninja -B "${BUILD_DIR}" -DQUILLPAD_BUILD_GTK=ON
cmake --build "${BUILD_DIR}"

started_pids=()
stop_started() {
    local pid
    for pid in "${started_pids[@]}"; do kill "${pid}" 2>/dev/null || true; done
}

start_virtual_display() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"${display_file}" >/dev/null 2>&1 &
    started_pids+=($!)
    for _ in $(seq 50); do [[ -s "${display_file}" ]] && break; sleep 0.1; done
    [[ -s "${display_file}" ]] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "${display_file}")"
    rm -f "${display_file}"
    openbox >/dev/null 2>&1 &
    started_pids+=($!)
    wait_for_window_manager || echo "the window manager did not start" >&2
    echo "no display found; started virtual display ${DISPLAY}"
}

if [[ -z "${DISPLAY:-}" ]]; then
    trap stop_started EXIT
    start_virtual_display
fi

status=0
"${BUILD_DIR}/quillpad" "$@" || status=$?
exit "${status}"
