#!/usr/bin/env bash
# writer on a full disk (a file-size limit stands in for it): error 132, and the file is cut back to
# the header and whole rows, with no part of a row left behind.
# Usage: dataset_shortwrite.sh <torvex>
set -u
TORVEX=$(realpath -m "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
cat >w.ovs <<'PROG'
create f = d with x, 7, 8;
call writer(f, ones(10000, 7));
PROG
trap '' XFSZ # writes past the limit fail with EFBIG instead of ending the process
(ulimit -f 64; "$TORVEX" -nb -nj -b w.ovs >out 2>err)
grep -q "V0132" err || { echo "no error 132:"; cat out err; exit 1; }
size=$(stat -c %s d.dat)
header=360 # 128 + 7 * 33 rounded up to 8
rows=$(( (size - header) / 56 ))
[ $(( header + rows * 56 )) -eq "$size" ] || { echo "size $size is not the header and whole rows"; exit 1; }
[ "$rows" -gt 0 ] || { echo "no rows written"; exit 1; }
