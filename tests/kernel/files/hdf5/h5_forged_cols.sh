#!/usr/bin/env bash
# A data set whose column count is forged to 2^32 (tests/lang/files/hdf5/data/forged_cols.h5),
# opened under a 2 GB address-space limit: h5open allocates nothing per column it has not read,
# and a read of one such row is the memory error with its message, never a crash.
# Usage: h5_forged_cols.sh <torvex> <fixture folder>
set -eu
TORVEX=$(realpath -m "$1")
DATA=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
cat >c.ovs <<PROG
fh = h5open("$DATA/forged_cols.h5", "/x", "read");
print rowsf(fh) colsf(fh);
x = readr(fh, 1);
PROG
status=0
(ulimit -v 2000000; "$TORVEX" -nb -nj -x -b c.ovs </dev/null >out 2>err) || status=$?
fail() { echo "$1"; cat out err; exit 1; }
[ "$status" = 15 ] || fail "torvex exited $status, expected 15"
grep -q "3.0000000    4.2949673e+09" out || fail "the handle was not opened"
grep -q "V0030 : Insufficient memory : readr" err || fail "no memory error for the row"
