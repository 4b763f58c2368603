#!/usr/bin/env bash
# Configures and builds the tree in build/ (or $ORVEX_BUILD_DIR); shared by run.sh and test.sh.
# Usage: build.sh [target...]: the given targets only, else everything. Prints the build folder last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh >&2

BUILD_DIR=${ORVEX_BUILD_DIR:-build}
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
# The sanitizer build is for its tests: no benchmarks.
OPTIONS=(-DORVEX_SANITIZE="${ORVEX_SANITIZE:-}")
if [ -n "${ORVEX_SANITIZE:-}" ]; then
  BUILD_DIR=${ORVEX_BUILD_DIR:-build-sanitize}
  OPTIONS+=(-DORVEX_BUILD_BENCH=OFF)
fi

# ORVEX_WERROR=ON or OFF sets the build's warnings-as-errors switch; unset, the build keeps its own.
if [ -n "${ORVEX_WERROR:-}" ]; then OPTIONS+=(-DORVEX_WERROR="$ORVEX_WERROR"); fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" "${OPTIONS[@]}" >&2
else
  cmake -S . -B "$BUILD_DIR" "${OPTIONS[@]}" >/dev/null
fi
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)" "${TARGETS[@]}" >&2
echo "$BUILD_DIR"
