#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the core
# suites, the page set's unit and browser suites, and the end-to-end runs of
# the real program under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

BUILD_DIR=${QUILLPAD_BUILD_DIR:-build}
cmake -G Ninja -B "${BUILD_DIR}" -DQUILLPAD_BUILD_GTK=ON -DQUILLPAD_BUILD_TESTS=ON \
      -DQUILLPAD_BUILD_BENCH=ON
cmake --build "${BUILD_DIR}"
ctest --test-dir "${BUILD_DIR}" --output-on-failure --timeout 900
