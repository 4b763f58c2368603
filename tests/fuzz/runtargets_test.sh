#!/usr/bin/env bash
# The fuzz step's own rule (runtargets.sh) over stand-ins of libFuzzer targets in a build folder of
# the test's own: an input that timed out beside the others and ends when run alone passes (its
# file removed); one slow alone too fails the step and stays as a finding; a crash fails at once,
# never run again.
# Usage: runtargets_test.sh
set -u
HERE=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$WORK/build/tests/fuzz"

# stand_in <name> <the fuzzing run's end: ok|timeout|crash> <an input run alone: ok|timeout>
# A script that answers as libFuzzer does; every call is counted in calls-<name>.
stand_in() {
  cat >"$WORK/build/tests/fuzz/fuzz_$1" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$WORK/calls-$1"
end=$2
for a; do [ -f "\$a" ] && end=$3; done # given an input file: the run alone
case \$end in
  ok) echo "stat::number_of_executed_units: 7"; exit 0 ;;
  timeout) echo "==1== ERROR: libFuzzer: timeout after 10 seconds"
           echo "slow" >./timeout-0badcafe
           echo "artifact_prefix='./'; Test unit written to ./timeout-0badcafe"; exit 70 ;;
  crash) echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
         echo "artifact_prefix='./'; Test unit written to ./crash-0badcafe"; exit 1 ;;
esac
STUB
  chmod +x "$WORK/build/tests/fuzz/fuzz_$1"
}
stand_in fast ok ok
stand_in slowonce timeout ok
stand_in slowalways timeout timeout
stand_in crash crash ok

run() { "$HERE/runtargets.sh" "$WORK/build" 1 "$@" >"$WORK/out" 2>&1; }
calls() { wc -l <"$WORK/calls-$1" 2>/dev/null || echo 0; }

run fast slowonce || fail "an input slow only beside the others failed the step: $(cat "$WORK/out")"
grep -q '^fuzz_slowonce: ok (input ./timeout-0badcafe timed out' "$WORK/out" || fail "no word of the timeout: $(cat "$WORK/out")"
grep -q '^fuzz_fast: ok' "$WORK/out" || fail "the fast target: $(cat "$WORK/out")"
[ "$(calls slowonce)" -eq 2 ] || fail "the slow input was not run again alone once"
[ ! -e "$WORK/build/findings/slowonce/timeout-0badcafe" ] || fail "an input fast alone was kept as a finding"

run fast slowalways && fail "an input slow alone too passed: $(cat "$WORK/out")"
grep -q '^fuzz_slowalways: FAILED' "$WORK/out" || fail "the slow target not failed: $(cat "$WORK/out")"
grep -q 'timeout-0badcafe is slow alone too (kept)' "$WORK/out" || fail "no word of the kept input: $(cat "$WORK/out")"
[ -e "$WORK/build/findings/slowalways/timeout-0badcafe" ] || fail "the slow input was not kept"

run crash && fail "a crash passed: $(cat "$WORK/out")"
[ "$(calls crash)" -eq 1 ] || fail "a crash was run again"
exit 0
