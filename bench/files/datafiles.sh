#!/usr/bin/env bash
# Timings of the data-file statements against plain tools on the same bytes, net of start-up:
# load and save of a 4000x4000 matrix file against cp of that file; asciiload of 10^7 numbers
# against numpy.loadtxt, or R's scan when NumPy is missing. Prints the minimum over the rounds
# of each time and the ratios (below 1: torvex is faster). Not run by the tests.
# Usage: bench/files/datafiles.sh [path/to/torvex]    ROUNDS=3 rounds; N=10000000 numbers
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

# The matrix file: a v96 header for 4000x4000 and 128,000,000 bytes of doubles.
python3 - <<'PY'
import os, struct
h = struct.pack('<10I', 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0xABCDEF01, 1, 0)
h += struct.pack('<12I', 1, 1008, 8, 0, 1, 2, 1, 0, 136, 0, 0, 0)
h += b'\0' * (128 - len(h)) + struct.pack('<2I', 4000, 4000)
with open('big.fmt', 'wb') as f:
    f.write(h)
    row = struct.pack('<4000d', *[i * 0.5 for i in range(4000)])
    for _ in range(4000):
        f.write(row)
PY
python3 - "$N" <<'PY'
import sys, random
n = int(sys.argv[1])
random.seed(1)
with open('nums.txt', 'w') as f:
    for start in range(0, n, 10):
        f.write(' '.join('%.6f' % random.uniform(-1000, 1000) for _ in range(min(10, n - start))) + '\n')
PY
echo "" > empty.ovs
echo "load m = big.fmt;" > load.ovs
echo "load m = big.fmt; save m2 = m;" > loadsave.ovs
echo 'x = asciiload("nums.txt");' > ascii.ovs

. "$HERE/../support/timing.sh"
ratio() { echo "scale=2; $1 / $2" | bc -l; }

start=$(best "$TORVEX" -nb -nj -b empty.ovs)
load=$(echo "$(best "$TORVEX" -nb -nj -b load.ovs) - $start" | bc -l)
save=$(echo "$(best "$TORVEX" -nb -nj -b loadsave.ovs) - $start - $load" | bc -l)
copy=$(best cp big.fmt copy.fmt)
printf 'load 4000x4000: %.3f s   save: %.3f s   cp: %.3f s   load/cp %s   save/cp %s\n' \
  "$load" "$save" "$copy" "$(ratio "$load" "$copy")" "$(ratio "$save" "$copy")"

ascii=$(echo "$(best "$TORVEX" -nb -nj -b ascii.ovs) - $start" | bc -l)
if python3 -c 'import numpy' 2>/dev/null; then
  p0=$(best python3 -c 'import numpy')
  peer=$(echo "$(best python3 -c 'import numpy; numpy.loadtxt("nums.txt").ravel()') - $p0" | bc -l)
  name=numpy.loadtxt
elif command -v Rscript >/dev/null 2>&1; then
  r0=$(best Rscript -e '0')
  peer=$(echo "$(best Rscript -e 'x <- scan("nums.txt", quiet = TRUE)') - $r0" | bc -l)
  name="R scan"
else
  echo "asciiload of $N numbers: $ascii s; neither NumPy nor R is installed"
  exit 0
fi
printf 'asciiload of %s numbers: %.3f s   %s: %.3f s   ratio %s\n' "$N" "$ascii" "$name" "$peer" "$(ratio "$ascii" "$peer")"
