#!/usr/bin/env bash
# The stop-latency benchmark over a stand-in torvex whose every run fails before the setup's
# marker: each chosen case is reported failed with what torvex said, the next case still runs, and
# the script ends with a failure status instead of waiting for the marker.
# Usage: stop_latency_test.sh SRC
set -u
SRC=${1:?source tree}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/torvex" <<'STANDIN'
#!/bin/sh
echo "error G0025 : 'rndseed' : Undefined symbol"
echo
exit 3
STANDIN
chmod +x "$WORK/torvex"
"$SRC/bench/linalg/stop_latency.sh" "$WORK/torvex" '^(inv 3000|conv 1e5)$' >"$WORK/out" 2>&1 </dev/null
status=$?
fail() { echo "FAIL: $1"; cat "$WORK/out"; exit 1; }
[ "$status" -ne 0 ] || fail "the run ended with status 0"
for name in "inv 3000" "conv 1e5"; do
  grep -qxF "$name: setup failed: error G0025 : 'rndseed' : Undefined symbol" "$WORK/out" ||
    fail "no failure line for $name"
done
! grep -q "statement" "$WORK/out" || fail "a failed setup was measured"
echo "ok"
