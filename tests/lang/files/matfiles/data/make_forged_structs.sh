#!/usr/bin/env bash
# Makes the forged structure files of struct_forged.ovs from a savestruct output of
# struct S { matrix m; string name; } (25x25 m): 128 header bytes, one definition of 56 and its two
# member definitions of 44, then the value's cell (48 bytes) at 272, whose rows word is at 304.
# forged_rows.fsr: the cell's rows 1 -> 0 (the header still says 1).
# forged_empty.fsr: the header's rows (offset 52) and the cell's both 0.
# Usage: make_forged_structs.sh <torvex>   (writes into the folder of this script)
set -eu
TORVEX=$(realpath "$1")
cd "$(dirname "$0")"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/mk.ovs" <<'PROGRAM'
struct S { matrix m; string name; };
struct S q;
q.m = reshape(seqa(1, 1, 625), 25, 25);
q.name = "x";
call savestruct(q, "orig");
PROGRAM
(cd "$WORK" && "$TORVEX" -nb -nj -x -b mk.ovs)
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
zero() { printf '\0' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
for off in 52 304; do [ "$(byte "$WORK/orig.fsr" $off)" = 1 ] || { echo "byte $off is not 1"; exit 1; }; done
cp "$WORK/orig.fsr" forged_rows.fsr && zero forged_rows.fsr 304
cp "$WORK/orig.fsr" forged_empty.fsr && zero forged_empty.fsr 52 && zero forged_empty.fsr 304
