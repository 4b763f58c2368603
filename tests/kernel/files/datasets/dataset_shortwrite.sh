#!/usr/bin/env bash
# writer on a full disk (a file-size limit stands in for it): error 132. A data set being created
# never takes its name then (an old file of that name stays as it was, else there is none); one
# appended to is cut back to the header and whole rows, with no part of a row left behind.
# Usage: dataset_shortwrite.sh <torvex>
set -u
TORVEX=$(realpath -m "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The runs' temporary folder (their batch logs) is the test's own, beside the run folder.
mkdir "$WORK/run" "$WORK/tmp"
export TEMP=$WORK/tmp TMPDIR=$WORK/tmp
cd "$WORK/run"
cat >w.ovs <<'PROG'
create f = d with x, 7, 8;
call writer(f, ones(10000, 7));
PROG
cat >small.ovs <<'PROG'
create f = d with x, 7, 8;
call writer(f, ones(3, 7));
f = close(f);
PROG
cat >append.ovs <<'PROG'
open f = d for append;
call writer(f, ones(10000, 7));
PROG
trap '' XFSZ # writes past the limit fail with EFBIG instead of ending the process
limited() { (ulimit -f 64; "$TORVEX" -nb -nj -b "$1" >out 2>err); grep -q "V0132" err || { echo "no error 132:"; cat out err; exit 1; }; }

limited w.ovs
[ ! -e d.dat ] || { echo "a failed create left d.dat"; exit 1; }
[ -z "$(ls -A | grep -v -e '\.ovs$' -e '^out$' -e '^err$')" ] || { echo "files left: $(ls -A)"; exit 1; }

"$TORVEX" -nb -nj -b small.ovs >/dev/null 2>&1
cp d.dat old.dat
limited w.ovs
cmp -s d.dat old.dat || { echo "a failed create changed the old d.dat"; exit 1; }

limited append.ovs
size=$(stat -c %s d.dat)
header=360 # 128 + 7 * 33 rounded up to 8
rows=$(( (size - header) / 56 ))
[ $(( header + rows * 56 )) -eq "$size" ] || { echo "size $size is not the header and whole rows"; exit 1; }
[ "$rows" -gt 3 ] || { echo "no rows appended"; exit 1; }
