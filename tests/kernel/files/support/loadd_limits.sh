#!/usr/bin/env bash
# loadd of files a program cannot read as it reads regular ones, under trap 1: a named pipe (with
# no writer, and with one) is refused at once with 87, never waited on or read twice, and so is
# a pipe by h5read, h5readattribute (each with its open error) and dataload, and csvguessdialectf
# gives the results of a file it cannot read; under a
# 2 GB address-space limit a delimited file larger than the limit (sparse: it takes no disk) and
# h5read of a set that declares 12.8 GB, and under a 1 GB limit a Stata file of 1.5x10^8 rows
# (sparse too), give the memory error 30, and the program goes on.
# Usage: loadd_limits.sh <torvex> <folder with sets.h5 (a set /big) and tiny118.dta (release 118,
# one double column)>
set -eu
TORVEX=$(realpath -m "$1")
DATA=$(realpath "$2")
WORK=$(mktemp -d)
writer=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"
fail() { echo "$1"; tail -n 20 out err 2>/dev/null; exit 1; }
# runs the program $1, which must end with status $3, 0 by default ($2 names what it met otherwise)
run() {
  status=0
  timeout 30 "$TORVEX" -nb -nj -x -b "$1" </dev/null >out 2>err || status=$?
  [ "$status" = "${3:-0}" ] || fail "torvex exited $status on $2"
}
mkfifo pipe.csv
cat >pipe.ovs <<'PROG'
trap 1;
x = loadd("pipe.csv");
print scalerr(x);
x = loadd("pipe.csv, /x");
print scalerr(x);
print "goes on";
PROG
run pipe.ovs "a pipe without a writer"
[ "$(tr -s ' \n' ' ' <out)" = " 87.000000 87.000000 goes on " ] || fail "a pipe without a writer was not refused with 87"
# with a writer waiting: still refused, the pipe left unread
(printf 'a,b\n1,2\n' >pipe.csv) & writer=$!
run pipe.ovs "a pipe with a writer"
grep -q "goes on" out || fail "the program did not go on after the pipe"
[ "$(cat pipe.csv)" = "$(printf 'a,b\n1,2')" ] || fail "the loader read from the pipe"
wait "$writer" 2>/dev/null || true
writer=""
# the other readers of a file by its name, on pipes without a writer
mkfifo pipe.h5 pipe.fmt
cat >readers.ovs <<'PROG'
trap 1;
x = h5read("pipe.h5", "/x");
print scalerr(x);
x = h5readattribute("pipe.h5", "/x", "headers");
print scalerr(x);
x = dataload("pipe.fmt");
print scalerr(x);
{ d, q, dq, sp, sk } = csvguessdialectf("pipe.csv");
print strlen(d);
print "goes on";
PROG
run readers.ovs "the readers' pipes" 15 # h5read's trapped errors are reported
[ "$(tr -s ' \n' ' ' <out)" = " 720.00000 720.00000 87.000000 0.0000000 goes on " ] ||
  fail "a reader did not refuse a pipe at once"
# Under an address-space limit (not in the sanitizer build, ORVEX_NO_ADDRESS_LIMIT=1).
if [ "${ORVEX_NO_ADDRESS_LIMIT:-}" != 1 ]; then
  printf 'a,b\n1,2\n3,4\n' >big.csv
  truncate -s 3G big.csv
  cp "$DATA/sets.h5" x.h5
  # the Stata file's rows of zeros skipped over, its row count and the map's offsets past them moved
  perl -e '
    my ($in, $out, $n) = @ARGV;
    open(my $f, "<:raw", $in) or die; local $/; my $b = <$f>; close $f;
    my $at = index($b, "<data>") + 6; my $end = index($b, "</data>");
    my $delta = $n * 8 - ($end - $at);
    substr($b, index($b, "<N>") + 3, 8) = pack("Q<", $n);
    my $map = index($b, "<map>") + 5;
    for my $k (10 .. 13) {
      my $o = unpack("Q<", substr($b, $map + 8 * $k, 8));
      substr($b, $map + 8 * $k, 8) = pack("Q<", $o + $delta);
    }
    open(my $o, ">:raw", $out) or die;
    print $o substr($b, 0, $at);
    seek($o, $at + $n * 8, 0) or die;
    print $o substr($b, $end);
    close $o;' "$DATA/tiny118.dta" big.dta 150000000
  cat >big.ovs <<'PROG'
trap 1;
x = loadd("big.csv");
print scalerr(x);
x = h5read("x.h5", "/big");
print scalerr(x);
print "goes on";
PROG
  echo 'trap 1; print scalerr(loadd("big.dta")); print "goes on";' >dta.ovs
  status=0
  (ulimit -v 2000000; timeout 60 "$TORVEX" -nb -nj -x -b big.ovs </dev/null >out 2>err) || status=$?
  [ "$status" = 0 ] || fail "torvex exited $status under the address-space limit"
  [ "$(tr -s ' \n' ' ' <out)" = " 30.000000 30.000000 goes on " ] || fail "no memory error 30 under the limit"
  status=0
  (ulimit -v 1000000; timeout 60 "$TORVEX" -nb -nj -x -b dta.ovs </dev/null >out 2>err) || status=$?
  [ "$status" = 15 ] || fail "torvex exited $status on the Stata file under the limit" # its error reported
  grep -q "Out of memory reading" err || fail "the Stata file's memory error was not reported"
  [ "$(tr -s ' \n' ' ' <out)" = " 30.000000 goes on " ] || fail "no memory error 30 for the Stata file"
fi
echo "pipes refused, memory errors trapped"
