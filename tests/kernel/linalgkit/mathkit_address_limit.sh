#!/usr/bin/env bash
# Products of the math kit under an address-space limit: with room for the data but not for a
# working buffer of every thread, the product runs on the threads whose buffers fit, or gives the
# memory error (V0030) where not one fits; the library never retries without end (the timeout
# marks a run that hangs so).
# Usage: mathkit_address_limit.sh <torvex>
set -u
TORVEX=$(realpath -m "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/tmp"
export TEMP=$WORK/tmp TMPDIR=$WORK/tmp
cd "$WORK" || exit 1
HANG_SECONDS=120
status=0
# limit in KiB | what it must print
for c in "1000000|1.0000000" "400000|V0030"; do
  IFS='|' read -r limit expected <<<"$c"
  (ulimit -v "$limit"; timeout $HANG_SECONDS "$TORVEX" -nb -nj -x -b \
    -e "a = ones(1000, 1000) / 1000; r = a * a; s = r[1, 1] * 1000; print s;" >out 2>&1)
  rc=$?
  if [ $rc -eq 124 ] || ! grep -q "$expected" out; then
    echo "limit $limit KiB: status $rc, not $expected:"
    cat out
    status=1
  fi
done
exit $status
