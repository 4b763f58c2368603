#!/usr/bin/env bash
# How a reader process of an HDF5 file ended decides what a read says: a home folder whose reader
# program is a stand-in that ends one way, then h5read of a file through the real torvex. A reader
# out of memory is "Insufficient memory", one ended by a signal from outside says so, and only a
# crash, its time allowance spent (the library looping on the file) or a broken stream is "the
# file is damaged".
# Usage: torvex_h5reader_end_test.sh <torvex> <home folder of the build>
set -u
TORVEX=$(realpath -m "$1")
HOME_DIR=$(realpath -m "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
unset ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK

fail() { echo "FAIL: $*"; exit 1; }

# A home of its own: the build's, with the reader program replaced.
mkdir home
for f in "$HOME_DIR"/*; do [ "$(basename "$f")" = orvex-h5read ] || ln -s "$f" home/; done
export ORVEXHOME25=$WORK/home/

printf 'x = h5read("t.h5", "/x"); print x;\n' >read.ovs
: >t.h5
FAILED=0
# ending @ the stand-in's body @ what the error output must hold @ what it must not
while IFS=@ read -r ending body want unwanted; do
  printf '#!/bin/sh\n%s\n' "$body" >home/orvex-h5read
  chmod +x home/orvex-h5read
  timeout 60 "$TORVEX" -nb -nj -x -b read.ovs </dev/null >out.txt 2>&1
  s=$?
  if [ $s -ne 15 ] || ! grep -qF -- "$want" out.txt || { [ -n "$unwanted" ] && grep -qF -- "$unwanted" out.txt; }; then
    echo "$ending: exit $s, want '$want': $(cat out.txt)"
    FAILED=1
  fi
done <<'ROWS'
no memory@exit 3@Insufficient memory@damaged
a signal@kill -TERM $$@was ended by signal 15@damaged
a hang up@kill -HUP $$@was ended by signal 1@damaged
time allowance@kill -PROF $$@the file is damaged@
a crash@kill -SEGV $$@the file is damaged@
a broken stream@printf Z@the file is damaged@
ROWS
[ $FAILED -eq 0 ] || fail "a reader's end was misreported"

# The real reader ends with its parent: a run killed while a handle's reader is open (the program
# waits in the open of a pipe that no program writes) leaves no reader behind.
rm -f home/orvex-h5read && ln -s "$HOME_DIR/orvex-h5read" home/
cp "$(dirname "$0")/../lang/files/hdf5/data/sets.h5" x.h5
mkfifo p.txt
printf 'f = h5open("x.h5", "/b", "read"); s = getf("p.txt", 0); print "went on";\n' >wait.ovs
"$TORVEX" -nb -nj -b wait.ovs </dev/null >out.txt 2>&1 &
parent=$!
reader=
for ((i = 0; i < 200000; i++)); do
  if grep -qx wait_for_partner /proc/$parent/task/*/wchan 2>/dev/null; then
    reader=$(pgrep -P $parent | head -n 1)
    break
  fi
  kill -0 $parent 2>/dev/null || break
done
[ -n "$reader" ] || { kill -KILL $parent; fail "no reader was open while the run waited: $(cat out.txt)"; }
kill -KILL $parent
wait $parent 2>/dev/null
# a reader left behind is ended after a bound
timeout 60 tail --pid=$reader --sleep-interval=0.01 -f /dev/null || { kill -KILL $reader; fail "the reader outlived its parent"; }
echo PASS
