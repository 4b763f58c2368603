#!/usr/bin/env bash
# Runs fuzz targets already built in BUILD_DIR (its tests/fuzz/fuzz_<target>) with libFuzzer for
# SECONDS each, side by side, each on a copy of its corpus in BUILD_DIR/findings/<target>/.
# An input that timed out beside the others is run again alone with a generous limit once they all
# ended: a loaded machine makes any input slow for a moment, so only an input slow alone fails the
# run (it stays in the target's folder as a finding). Crashes and leaks fail at once.
# Usage: tests/fuzz/runtargets.sh BUILD_DIR SECONDS target...   (run.sh builds, then calls this)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=$(cd "$1" && pwd)
SECONDS_EACH=$2
shift 2
TARGETS=("$@")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks inside the third-party libraries that the targets drive are not ours to fix (the files say which).
supp=$BUILD_DIR/thirdparty.supp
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
RERUN_FACTOR=6 # the limit of a timed-out input run again alone, times its limit beside the others

pids=()
for t in "${TARGETS[@]}"; do
  work="$BUILD_DIR/findings/$t"
  mkdir -p "$work/corpus" "$work/tmp"
  cp -n tests/fuzz/corpus/"$t"/* "$work/corpus/" 2>/dev/null || true
  # Each target keeps its files (the configuration target writes one) in a folder of its own.
  opts=()
  [ -f "tests/fuzz/$t.dict" ] && opts=(-dict="$PWD/tests/fuzz/$t.dict")
  [ -z "${ORVEX_FUZZ_SEED:-}" ] || opts+=(-seed="$ORVEX_FUZZ_SEED")
  ( cd "$work" && TMPDIR="$PWD/tmp" timeout --foreground $((SECONDS_EACH + 120)) "$BUILD_DIR/tests/fuzz/fuzz_$t" \
      -max_total_time="$SECONDS_EACH" -timeout="$(input_limit "$t")" \
      -rss_limit_mb=4096 -max_len=131072 -print_final_stats=1 "${opts[@]}" corpus >"fuzz.log" 2>&1 ) &
  pids+=($!)
done
failed=()
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${TARGETS[$i]}")
done

# The input of a run that ended on a timeout (libFuzzer names the file it wrote), else nothing.
timed_out_input() {
  local log=$1/fuzz.log
  grep -q 'ERROR: libFuzzer: timeout after' "$log" || return 0
  grep -o 'Test unit written to [^ ]*' "$log" | tail -n 1 | sed 's/^Test unit written to //'
}

# Whether the timed-out input of the target ends within the generous limit, run alone.
fast_alone() {
  local t=$1 input=$2 limit
  limit=$(($(input_limit "$t") * RERUN_FACTOR))
  ( cd "$BUILD_DIR/findings/$t" && TMPDIR="$PWD/tmp" timeout --foreground $((limit + 60)) "$BUILD_DIR/tests/fuzz/fuzz_$t" \
      -timeout="$limit" -rss_limit_mb=4096 "$input" >"rerun.log" 2>&1 )
}

status=0
for t in "${TARGETS[@]}"; do
  work=$BUILD_DIR/findings/$t
  r=ok
  if [[ " ${failed[*]} " == *" $t "* ]]; then
    input=$(timed_out_input "$work" || true)
    if [ -n "$input" ] && fast_alone "$t" "$input"; then
      r="ok (input $input timed out beside the other targets, not alone: log $work/rerun.log)"
      rm -f "$work/$input"
    else
      r=FAILED
      status=1
      tail -n 60 "$work/fuzz.log" >&2
      [ -z "$input" ] || { echo "fuzz_$t: $input is slow alone too (kept):" >&2; tail -n 20 "$work/rerun.log" >&2; }
    fi
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$' || echo '?')
  rate=$(grep -o 'exec/s: *[0-9]*' "$work/fuzz.log" | tail -n 1 | grep -o '[0-9]*$' || echo '?')
  echo "fuzz_$t: $r, $execs runs, $rate exec/s (log $work/fuzz.log)"
done
exit $status
