#!/usr/bin/env bash
# Writes the damaged matrix file and archive of loadd_hdf5 with torvex: cut.fmt, the first 100
# bytes of a 40 x 3 matrix file, and badtype.oxa, an archive of one 40 x 3 matrix whose directory
# entry's type is overwritten with 19 (no type of the format); and the .dat files of
# loadd_dat_damaged: cutset.dat, the first 214 bytes of a 40 x 3 data set, badmagic.dat, the same
# set with its header's magic number overwritten, textset.dat, a text file, and emptyset.dat.
# and nocols.sas7bdat (below).
# Usage: makebroken.sh <torvex> (in this folder)
set -eu
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
printf 'x = seqa(1, 1, 40) .* ones(1, 3);\nsave path = %s x;\ncall oxacreate("%s/x.oxa", 1);\ncall oxawrite("%s/x.oxa", x, "x");\n' \
  "$WORK" "$WORK" "$WORK" >"$WORK/w.ovs"
"$1" -nb -nj -x -b "$WORK/w.ovs"
head -c 100 "$WORK/x.fmt" >cut.fmt
printf 'x = seqa(1, 1, 40) .* ones(1, 3);\ncreate f = %s/x with abc, 3, 8;\ncall writer(f, x);\nf = close(f);\n' "$WORK" >"$WORK/d.ovs"
"$1" -nb -nj -x -b "$WORK/d.ovs"
head -c 214 "$WORK/x.dat" >cutset.dat
perl -e 'open(F, "<:raw", $ARGV[0]) or die; local $/; my $b = <F>; substr($b, 28, 4) = "\0\0\0\0";
  open(O, ">:raw", "badmagic.dat") or die; print O $b;' "$WORK/x.dat"
printf 'id,name\n1,a\n' >textset.dat
: >emptyset.dat
perl -e 'open(F, "<:raw", $ARGV[0]) or die; local $/; my $b = <F>;
  my $at = index($b, pack("l<", 30)); die "no type" if $at < 0; substr($b, $at, 4) = pack("l<", 19);
  open(O, ">:raw", "badtype.oxa") or die; print O $b;' "$WORK/x.oxa"
# nocols.sas7bdat: the SAS file of the statistical-package tests with one byte of its column count
# overwritten, so that its header declares no column
perl -e 'open(F, "<:raw", $ARGV[0]) or die; local $/; my $b = <F>; substr($b, 8272, 1) = "\x01";
  open(O, ">:raw", "nocols.sas7bdat") or die; print O $b;' ../../files/statpkg/data/people.sas7bdat
