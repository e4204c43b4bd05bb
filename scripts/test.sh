#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the core
# suites, the page set's unit and browser suites, the end-to-end runs of the
# program under a virtual display, and the core suites under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

BUILD_DIR=${QUILLPAD_BUILD_DIR:-build}
cmake -G Ninja -B "${BUILD_DIR}" -DQUILLPAD_BUILD_GTK=ON -DQUILLPAD_BUILD_TESTS=ON \
      -DQUILLPAD_BUILD_BENCH=ON -DQUILLPAD_TEST_HOOKS=ON
cmake --build "${BUILD_DIR}"
ctest --test-dir "${BUILD_DIR}" --output-on-failure --timeout 900

# The core's Windows build: cross-compiled with mingw-w64 in its own folder
# and its suite run under Wine (README, "Windows").
WIN_BUILD_DIR=${QUILLPAD_WIN_BUILD_DIR:-build-win}
cmake -G Ninja -B "${WIN_BUILD_DIR}" -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
      -DQUILLPAD_BUILD_TESTS=ON
cmake --build "${WIN_BUILD_DIR}"
ctest --test-dir "${WIN_BUILD_DIR}" --output-on-failure --timeout 600

# A blob sealed, a note locked and notes pushed by each build's sync engine
# open in the other: Linux writes, the Windows suite reads that and writes
# its own, Linux reads the Windows files.
QUILLPAD_INTEROP_DIR=$(cd "${WIN_BUILD_DIR}" && pwd)/interop
export QUILLPAD_INTEROP_DIR
rm -rf "${QUILLPAD_INTEROP_DIR}" && mkdir -p "${QUILLPAD_INTEROP_DIR}"
"${BUILD_DIR}/tests/core_tests" --gtest_filter='Interop.SealsABlobForTheOtherSystem:VaultInterop.LocksANoteForTheOtherSystem:SyncInterop.PushesNotesForTheOtherSystem'
QUILLPAD_INTEROP_REQUIRED=1 ctest --test-dir "${WIN_BUILD_DIR}" --output-on-failure -R 'Interop\.'
QUILLPAD_INTEROP_REQUIRED=1 "${BUILD_DIR}/tests/core_tests" --gtest_filter='Interop.OpensTheBlobOfTheOtherSystem:VaultInterop.UnlocksTheNoteOfTheOtherSystem:SyncInterop.PullsTheNotesOfTheOtherSystem'
unset QUILLPAD_INTEROP_DIR

# The core suites once more under the sanitizers, without the GTK back end to
# keep the builds short: all of them with AddressSanitizer and
# UndefinedBehaviorSanitizer, the ones that race threads (named *Concurrent*)
# with ThreadSanitizer.
build_core_tests() {
    local dir=$1 checks=$2
    cmake -G Ninja -B "${dir}" -DQUILLPAD_BUILD_GTK=OFF -DQUILLPAD_BUILD_TESTS=ON \
          -DQUILLPAD_BUILD_BENCH=OFF -DQUILLPAD_SANITIZE="${checks}"
    cmake --build "${dir}" --target core_tests
}

build_core_tests build-asan address,undefined
ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-asan/tests/core_tests

build_core_tests build-tsan thread
# Without address randomisation: ThreadSanitizer cannot map its shadow memory
# on kernels that randomise more address bits than it expects.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R build-tsan/tests/core_tests --gtest_filter='*Concurrent*'

# Every fuzz target once over its seed corpus (clang, both sanitizers): the
# inputs that once broke a reader keep it fixed. scripts/fuzz.sh [seconds]
# fuzzes for real.
bash scripts/fuzz.sh --regression
