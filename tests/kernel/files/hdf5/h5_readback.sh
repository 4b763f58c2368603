#!/usr/bin/env bash
# HDF5 files written by h5create, h5write and writer read back by the HDF5 library's own h5dump.
# Usage: h5_readback.sh <torvex> <h5dump>
set -eu
TORVEX=$(realpath -m "$1")
H5DUMP=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
cat >w.ovs <<'PROG'
call h5create("t.h5", "/g1/x", 2|3);
call h5write("t.h5", "/g1/x", (1~2~3)|(4~5~6));
inf = 1/0;
call h5create("t.h5", "u", inf|2);
fh = h5open("t.h5", "u", "append");
call writer(fh, (7~8)|(9~10)|(11~12));
call close(fh);
call h5create("t.h5", "i", 2, "int32");
call h5write("t.h5", "i", -5|6);
call h5writeAttribute("t.h5", "i", "unit", "abc");
PROG
"$TORVEX" -nb -nj -b w.ovs
"$H5DUMP" -d /g1/x t.h5 | grep -q "1, 2, 3,"
"$H5DUMP" -d /g1/x t.h5 | grep -q "4, 5, 6"
"$H5DUMP" -d /u t.h5 | grep -q "DATASPACE  SIMPLE { ( 3, 2 ) / ( H5S_UNLIMITED, 2 ) }"
"$H5DUMP" -d /u t.h5 | grep -q "11, 12"
"$H5DUMP" -d /i t.h5 | grep -q "H5T_STD_I32LE"
"$H5DUMP" -d /i t.h5 | grep -q -- "-5, 6"
"$H5DUMP" -A -d /i t.h5 | grep -q "STRSIZE 4;"
