#!/usr/bin/env bash
# loadd under trap 1 over damaged copies of an HDF5 file written by h5py, a matrix file (.fmt)
# and an archive (.oxa): bytes overwritten at random places and copies cut short, COUNT of each
# kind (fixed seeds). Every load gives a value or an error code and the program runs to its end:
# no damaged file ends it, crashes or hangs it. Under a 2 GB address-space limit a set that
# declares 12.8 GB gives the memory error 30 as the result, before anything is allocated for it.
# Usage: loadd_mutants.sh <torvex> <h5py file with sets /x and /big> [COUNT]
set -eu
TORVEX=$(realpath -m "$1")
H5=$(realpath "$2")
COUNT=${3:-500}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"
fail() { echo "$1"; tail -n 20 out err 2>/dev/null; exit 1; }
cat >base.ovs <<'PROG'
x = seqa(1, 1, 40) ~ rndn(40, 2);
save x;
call oxacreate("x.oxa", 1);
call oxawrite("x.oxa", x, "x");
call oxawrite("x.oxa", "some text" $| "more", "s");
PROG
"$TORVEX" -nb -nj -x -b base.ovs </dev/null >out 2>err || fail "the base files were not written"
cp "$H5" x.h5
# Each copy: 1 to 4 bytes set to random values at random offsets; every eighth one cut short.
perl -e '
  my ($count, @bases) = @ARGV;
  srand(20261231);
  for my $base (@bases) {
    open(my $in, "<:raw", $base) or die; local $/; my $b = <$in>; close $in;
    my ($stem, $ext) = $base =~ /^(.*)\.(\w+)$/;
    for my $i (1 .. $count) {
      my $m = $b;
      if ($i % 8 == 0) { $m = substr($m, 0, int(rand(length $m))); }
      else { substr($m, int(rand(length $m)), 1) = chr(int(rand(256))) for 1 .. 1 + int(rand(4)); }
      open(my $out, ">:raw", "m_${ext}_$i.$ext") or die; print $out $m; close $out;
    }
  }' "$COUNT" x.h5 x.fmt x.oxa
{
  echo 'trap 1;'
  echo 'proc 0 = tryload(name);'
  echo '    local r;'
  echo '    r = loadd(name);'
  echo 'endp;'
  for ext in h5 fmt oxa; do
    part=""
    [ $ext = h5 ] && part=", /x"
    echo "for i (1, $COUNT, 1); call tryload(\"m_${ext}_\" \$+ ntos(i) \$+ \".$ext$part\"); endfor;"
  done
  echo 'print "all loaded";'
} >m.ovs
status=0
timeout 600 "$TORVEX" -nb -nj -x -b m.ovs </dev/null >out 2>err || status=$?
# The damaged copies' trapped errors are reported, so -x ends the run as failed (15), never a crash.
[ "$status" = 15 ] || fail "torvex exited $status over the damaged copies"
grep -q "all loaded" out || fail "the program did not run to its end"
# Under an address-space limit (not in the sanitizer build: its shadow memory cannot be reserved
# under one, ORVEX_NO_ADDRESS_LIMIT=1).
if [ "${ORVEX_NO_ADDRESS_LIMIT:-}" != 1 ]; then
  echo 'trap 1; print scalerr(loadd("x.h5, /big"));' >big.ovs
  status=0
  (ulimit -v 2000000; "$TORVEX" -nb -nj -x -b big.ovs </dev/null >out 2>err) || status=$?
  [ "$status" = 0 ] || fail "torvex exited $status on the set too large for the limit"
  grep -q "30.000000" out || fail "no memory error for the set too large for the limit"
fi
