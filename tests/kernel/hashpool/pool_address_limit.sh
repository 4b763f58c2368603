#!/usr/bin/env bash
# Work on the task pool under an address-space limit that the data nearly fill: the result, or the
# memory error (V0030) where the data leave too little, never the end of the process from a pool
# thread that could not be started.
# Usage: pool_address_limit.sh <torvex>
set -u
TORVEX=$(realpath -m "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/tmp"
export TEMP=$WORK/tmp TMPDIR=$WORK/tmp
cd "$WORK" || exit 1
LIMIT_KB=300000
status=0
# n | statement | what it must print: the rows, or the memory error where the data leave too little
for c in "10000000|r = unique(x, 1);|9988371" "10000000|r = sorthc(x, 1);|10000000" \
         "15000000|r = unique(x, 1);|V0030" "15000000|r = sorthc(x, 1);|V0030"; do
  IFS='|' read -r n statement expected <<<"$c"
  (ulimit -v $LIMIT_KB; "$TORVEX" -nb -nj -x -b -e "rndseed 1; x = rndu($n, 1); $statement print rows(r);" >out 2>&1)
  rc=$?
  if [ $rc -eq 134 ] || grep -q "terminate" out || ! grep -q "$expected" out; then
    echo "$n, $statement: status $rc, not $expected:"
    cat out
    status=1
  fi
done
exit $status
