#!/usr/bin/env bash
# Writes the damaged matrix file and archive of loadd_hdf5 with torvex: cut.fmt, the first 100
# bytes of a 40 x 3 matrix file, and badtype.oxa, an archive of one 40 x 3 matrix whose directory
# entry's type is overwritten with 19 (no type of the format).
# Usage: makebroken.sh <torvex> (in this folder)
set -eu
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
printf 'x = seqa(1, 1, 40) .* ones(1, 3);\nsave path = %s x;\ncall oxacreate("%s/x.oxa", 1);\ncall oxawrite("%s/x.oxa", x, "x");\n' \
  "$WORK" "$WORK" "$WORK" >"$WORK/w.ovs"
"$1" -nb -nj -x -b "$WORK/w.ovs"
head -c 100 "$WORK/x.fmt" >cut.fmt
perl -e 'open(F, "<:raw", $ARGV[0]) or die; local $/; my $b = <F>;
  my $at = index($b, pack("l<", 30)); die "no type" if $at < 0; substr($b, $at, 4) = pack("l<", 19);
  open(O, ">:raw", "badtype.oxa") or die; print O $b;' "$WORK/x.oxa"
