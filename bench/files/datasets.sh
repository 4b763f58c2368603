#!/usr/bin/env bash
# Timings of writer and readr on a data set of N rows of 10 double columns against cp of the same
# bytes, net of start-up. Prints the minimum over the rounds of each time and the ratios (below 1:
# torvex is faster). Not run by the tests.
# Usage: bench/files/datasets.sh [path/to/torvex]    ROUNDS=3 rounds; N=10000000 rows
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
N=${N:-10000000}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"

echo "" > empty.ovs
echo "x = ones($N, 10);" > make.ovs
echo "x = ones($N, 10); create f = d with x, 10, 8; call writer(f, x); call close(f);" > write.ovs
echo "open f = d; x = readr(f, $N); call close(f);" > read.ovs
"$TORVEX" -nb -nj -b write.ovs || exit 1

. "$HERE/../support/timing.sh"
start=$(best "$TORVEX" -nb -nj -b empty.ovs)
make=$(best "$TORVEX" -nb -nj -b make.ovs)
write=$(best "$TORVEX" -nb -nj -b write.ovs)
read=$(best "$TORVEX" -nb -nj -b read.ovs)
copy=$(best cp d.dat copy.dat)
w=$(echo "$write - $make" | bc -l)
r=$(echo "$read - $start" | bc -l)
printf 'rows %d x 10 doubles (%d bytes)\n' "$N" "$(stat -c %s d.dat)"
printf 'writer %.3f s, readr %.3f s, cp %.3f s\n' "$w" "$r" "$copy"
printf 'writer/cp %.2f  readr/cp %.2f\n' "$(echo "$w / $copy" | bc -l)" "$(echo "$r / $copy" | bc -l)"
