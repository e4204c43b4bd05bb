#!/usr/bin/env bash
# The start-up bench runs end to end on a few notes, and the program and its
# floor each keep every note page in one web process.
# Usage: startup_bench_test.sh QUILLPAD STARTUP_FLOOR
set -euo pipefail
out=$(BENCH_NOTE_COUNTS="1 3" BENCH_RUNS=1 BENCH_SETTLE_S=1 BENCH_IDLE_S=1 \
    bash "$(dirname "$0")/../../bench/startup_bench.sh" "$1" "$2")
echo "${out}"
for count in 1 3; do
    row=$(awk -v n="${count}" '$1 == n && $5 == "|"' <<<"${out}")
    [[ -n "${row}" ]] || { echo "FAIL: no row for ${count} notes"; exit 1; }
    read -r _ floor_ms real_ms _ _ _ _ _ _ floor_web real_web _ <<<"${row}"
    ((floor_ms > 0 && real_ms > 0)) || { echo "FAIL: no start-up time at ${count} notes"; exit 1; }
    [[ "${floor_web} ${real_web}" == "1 1" ]] \
        || { echo "FAIL: web processes at ${count} notes: floor ${floor_web}, program ${real_web}"; exit 1; }
done
grep -q '^   1-3 ' <<<"${out}" || { echo "FAIL: no growth line"; exit 1; }
echo "PASS"
