#!/usr/bin/env bash
# loadd of a pandas-written Stata file of N rows and 9 columns (integers of three widths, doubles,
# a float, a text and a labelled category), whole and one column of it, against pandas read_stata,
# each net of its start-up. Prints the minimum over the rounds of each time and the ratio
# torvex / pandas (below 1: torvex is faster). Needs pandas to write the file. Not run by the tests.
# Usage: bench/support/loadd_stata.sh [path/to/torvex]    ROUNDS=3 rounds; N=1000000 rows
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
N=${N:-1000000}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
"$PY" -c "import pandas" 2>/dev/null || { echo "skipped: pandas (not installed) writes the file"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"
"$PY" - "$N" <<'PY'
import sys
import numpy as np
import pandas as pd
n = int(sys.argv[1])
r = np.random.default_rng(1)
pd.DataFrame({"id": np.arange(n, dtype=np.int32), "x1": r.normal(size=n), "x2": r.normal(size=n),
              "x3": r.uniform(size=n), "k": r.integers(0, 100, n).astype(np.int16),
              "b": r.integers(0, 2, n).astype(np.int8), "f": r.normal(size=n).astype(np.float32),
              "s": np.array(["ab", "cde", "f", "ghij"])[r.integers(0, 4, n)],
              "g": pd.Categorical(np.array(["low", "mid", "high"])[r.integers(0, 3, n)])}).to_stata("big.dta", write_index=False)
PY
. "$HERE/timing.sh"
net() { echo "$1 - $2" | bc -l; }
echo "" > empty.ovs
echo "import pandas" > base.py
run() { # name, torvex program, pandas program
  echo "$2" > load.ovs
  echo "$3" > load.py
  "$TORVEX" -nb -nj -x -b load.ovs >/dev/null || { echo "torvex failed on $1"; exit 1; }
  local t p
  t=$(net "$(best "$TORVEX" -nb -nj -b load.ovs)" "$(best "$TORVEX" -nb -nj -b empty.ovs)")
  p=$(net "$(best "$PY" load.py)" "$(best "$PY" base.py)")
  printf "%-24s torvex %8.3f s   pandas %8.3f s   ratio %6.2f\n" "$1" "$t" "$p" "$(echo "$t / $p" | bc -l)"
}
run "whole file" 'x = loadd("big.dta"); if rows(x) /= '"$N"' or cols(x) /= 9; errorlog "wrong frame"; endif;' \
  "import pandas; x = pandas.read_stata('big.dta'); assert x.shape == ($N, 9)"
run "one column" 'x = loadd("big.dta", "x1"); if rows(x) /= '"$N"'; errorlog "wrong frame"; endif;' \
  "import pandas; x = pandas.read_stata('big.dta', columns=['x1']); assert x.shape == ($N, 1)"
