#!/usr/bin/env bash
# Runs every fuzz target with libFuzzer for SECONDS (default 60) in parallel, each on a copy of
# its corpus, in a clang build of its own (build-fuzz/, or $ORVEX_FUZZ_BUILD_DIR).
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

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks inside the third-party libraries that the targets drive are not ours to fix (the files say which).
supp=$(cd "$BUILD_DIR" && pwd)/thirdparty.supp
cat tests/graphicslibs.supp tests/fuzz/thirdparty.supp >"$supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp:print_suppressions=0}
# Seconds one input may take: the command-language target's passes take seconds on some inputs
# alone and several times that beside the other targets on a loaded machine.
input_limit() {
  case $1 in
    asciicmd) echo 60 ;;
    *) echo 10 ;;
  esac
}
# Full stacks at each allocation where a suppression names a library's function rather than the
# library: the quick unwinder stops at the first frame of a library built without frame pointers.
full_stacks() {
  case $1 in
    plotfile) echo ":fast_unwind_on_malloc=0" ;;
  esac
}
pids=()
for t in "${TARGETS[@]}"; do
  work="$BUILD_DIR/findings/$t"
  mkdir -p "$work/corpus" "$work/tmp"
  cp -n tests/fuzz/corpus/"$t"/* "$work/corpus/" 2>/dev/null || true
  # Each target keeps its files (the configuration target writes one) in a folder of its own.
  opts=()
  [ -f "tests/fuzz/$t.dict" ] && opts=(-dict="$PWD/tests/fuzz/$t.dict")
  [ -z "${ORVEX_FUZZ_SEED:-}" ] || opts+=(-seed="$ORVEX_FUZZ_SEED")
  ( cd "$work" && export ASAN_OPTIONS="$ASAN_OPTIONS$(full_stacks "$t")" && TMPDIR="$PWD/tmp" timeout --foreground $((SECONDS_EACH + 120)) "../../tests/fuzz/fuzz_$t" \
      -max_total_time="$SECONDS_EACH" -timeout="$(input_limit "$t")" \
      -rss_limit_mb=4096 -max_len=131072 -print_final_stats=1 "${opts[@]}" corpus >"fuzz.log" 2>&1 ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${TARGETS[$i]}
  if wait "${pids[$i]}"; then r=ok; else r=FAILED; status=1; tail -n 60 "$BUILD_DIR/findings/$t/fuzz.log" >&2; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD_DIR/findings/$t/fuzz.log" | grep -o '[0-9]*$' || echo '?')
  rate=$(grep -o 'exec/s: *[0-9]*' "$BUILD_DIR/findings/$t/fuzz.log" | tail -n 1 | grep -o '[0-9]*$' || echo '?')
  echo "fuzz_$t: $r, $execs runs, $rate exec/s (log $BUILD_DIR/findings/$t/fuzz.log)"
done
exit $status
