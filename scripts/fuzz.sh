#!/usr/bin/env bash
# Builds the fuzz targets in build/fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, libFuzzer) and runs each in turn.
#
#   scripts/fuzz.sh [seconds]     fuzz each target that long (default 60),
#                                 printing its executions and coverage
#   scripts/fuzz.sh --regression  run each target over its seed corpus once
#
# Exits non-zero when a target fails; the input that made it fail is left
# in build/fuzz/crashes/<target>/. Keep a fixed crash's input in
# tests/fuzz/corpus/<target>/ so that the regression run holds the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly SOURCE_DIR=tests/fuzz
readonly BUILD_DIR=build/fuzz
# A slower input than this counts as a hang.
readonly HANG_SECONDS=25

mode=${1:-60}
# The targets write their scratch files there: memory, not the disk.
if [[ -z ${TMPDIR:-} && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

build_targets() {
    cmake -G Ninja -B "${BUILD_DIR}" -DCMAKE_CXX_COMPILER="${QUILLPAD_FUZZ_CXX:-clang++-14}" \
          -DQUILLPAD_BUILD_FUZZ=ON -DQUILLPAD_BUILD_GTK=OFF -DQUILLPAD_BUILD_TESTS=OFF \
          -DQUILLPAD_BUILD_BENCH=OFF >/dev/null
    cmake --build "${BUILD_DIR}" --target fuzz_targets
}

# libFuzzer's flags shared by both modes.
common_flags() {
    local target=$1
    local flags=(-timeout="${HANG_SECONDS}" -rss_limit_mb=2048 -malloc_limit_mb=2048
                 -artifact_prefix="${BUILD_DIR}/crashes/${target}/")
    [[ -f "${SOURCE_DIR}/${target}.dict" ]] && flags+=(-dict="${SOURCE_DIR}/${target}.dict")
    printf '%s\n' "${flags[@]}"
}

run_corpus() {
    local target=$1 flags
    mapfile -t flags < <(common_flags "${target}")
    "${BUILD_DIR}/targets/${target}_fuzz" "${flags[@]}" -runs=0 "${SOURCE_DIR}/corpus/${target}"
}

# Fuzzes into a working corpus in the build folder, seeded from the tree's.
run_timed() {
    local target=$1 seconds=$2 flags log work="${BUILD_DIR}/corpus/${target}"
    mapfile -t flags < <(common_flags "${target}")
    log="${BUILD_DIR}/logs/${target}.log"
    mkdir -p "${work}" "$(dirname "${log}")"
    local status=0
    "${BUILD_DIR}/targets/${target}_fuzz" "${flags[@]}" -max_total_time="${seconds}" \
        -print_final_stats=1 "${work}" "${SOURCE_DIR}/corpus/${target}" >"${log}" 2>&1 || status=$?
    local done_line execs
    done_line=$(grep -a -E '^#[0-9]+[[:space:]]+DONE' "${log}" | tail -n 1 || true)
    execs=$(grep -a 'stat::number_of_executed_units' "${log}" | awk '{print $2}' || true)
    printf '%-18s execs %-10s %s\n' "${target}" "${execs:-?}" \
        "$(grep -o -E 'cov: [0-9]+ ft: [0-9]+' <<<"${done_line}" || echo 'stopped early')"
    if [[ ${status} -ne 0 ]]; then
        echo "${target}: failed, see ${log} and ${BUILD_DIR}/crashes/${target}/" >&2
        grep -a -E 'ERROR|fuzz check failed|SUMMARY' "${log}" | head -n 5 >&2 || true
    fi
    return "${status}"
}

build_targets
# What this tree builds (a reader whose layer is missing has no target yet).
mapfile -t TARGETS < <(find "${BUILD_DIR}/targets" -maxdepth 1 -name '*_fuzz' -printf '%f\n' | sed 's/_fuzz$//' | sort)
failed=()
for target in "${TARGETS[@]}"; do
    mkdir -p "${BUILD_DIR}/crashes/${target}"
    if [[ ${mode} == --regression ]]; then
        run_corpus "${target}" >"${BUILD_DIR}/regression-${target}.log" 2>&1 || {
            failed+=("${target}"); tail -n 30 "${BUILD_DIR}/regression-${target}.log" >&2; }
    else
        run_timed "${target}" "${mode}" || failed+=("${target}")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz targets that failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz targets: all clean"
