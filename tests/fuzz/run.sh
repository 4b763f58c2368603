#!/usr/bin/env bash
# Runs every fuzz target with libFuzzer for SECONDS (default 60) in parallel, each on a copy of
# its corpus, in a clang build of its own (build-fuzz/, or $ORVEX_FUZZ_BUILD_DIR).
# Builds them, then runs them through runtargets.sh (an input that timed out is run again alone).
# Usage: tests/fuzz/run.sh [SECONDS] [target...]   Findings land in build-fuzz/findings/<target>/.
#        tests/fuzz/run.sh --build [target...]      makes the targets and runs none.
# ORVEX_FUZZ_SEED=N starts every target's mutations from seed N instead of a random one.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_ONLY=0
if [ "${1:-}" = --build ]; then BUILD_ONLY=1; fi
SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(compile config format print scan datafiles archive sparseblock datasets progfile extdata
                                       asciicmd sniff libindex dataloop filebuiltins tkf profile lexer smartreader plotfile
                                       csvload xlbook rsdata hdf5 h5replies)
BUILD_DIR=${ORVEX_FUZZ_BUILD_DIR:-build-fuzz}

./scripts/install-deps.sh --fuzz >&2

GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DORVEX_FUZZ=ON -DORVEX_BUILD_BENCH=OFF \
    -DORVEX_SANITIZE=address,undefined -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >&2
fi
JOBS=${ORVEX_JOBS:-8} # the machine is shared
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${TARGETS[@]/#/fuzz_}" >&2
[ "$BUILD_ONLY" -eq 0 ] || exit 0

exec tests/fuzz/runtargets.sh "$BUILD_DIR" "$SECONDS_EACH" "${TARGETS[@]}"
