#!/usr/bin/env bash
# loadd against pandas read_csv, each net of its start-up, on two files of N rows: five number
# columns with 1 % of their cells NA (R's write.csv form), and one column of N distinct numbers
# whose last cell is a text (the column is text; pandas reads it as object). Prints the minimum
# over the rounds of each time and the ratio torvex / pandas (below 1: torvex is faster). Not run
# by the tests.
# Usage: bench/support/loadd_missing.sh [path/to/torvex]    ROUNDS=3 rounds; N=1000000 rows
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
N=${N:-1000000}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"

awk -v n="$N" 'BEGIN {
  print "a,b,c,d,e"; srand(1)
  for (i = 1; i <= n; i++) {
    line = ""
    for (j = 1; j <= 5; j++) {
      v = rand() < 0.01 ? "NA" : sprintf("%.6f", rand() * 1000 - 500)
      line = line (j > 1 ? "," : "") v
    }
    print line
  }
}' > na.csv
awk -v n="$N" 'BEGIN { print "v"; for (i = 1; i < n; i++) printf "%.9f\n", i * 1.000000001; print "late text" }' > late.csv

PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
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
  printf "%-34s torvex %8.3f s" "$1" "$t"
  if "$PY" -c "import pandas" 2>/dev/null; then
    p=$(net "$(best "$PY" load.py)" "$(best "$PY" base.py)")
    printf "   pandas %8.3f s   ratio %6.2f\n" "$p" "$(echo "$t / $p" | bc -l)"
  else
    echo "   skipped: pandas (not installed)"
  fi
}
run "5 number columns, 1 % NA" \
  'x = loadd("na.csv"); if rows(x) /= '"$N"' or sumc(__getcoltypes(x) .== 1) /= 5; errorlog "wrong frame"; endif;' \
  "import pandas; x = pandas.read_csv('na.csv'); assert x.shape == ($N, 5) and all(x.dtypes == 'float64')"
run "numbers, a text in the last row" \
  'x = loadd("late.csv"); if rows(x) /= '"$N"' or __getcoltypes(x) /= 0; errorlog "wrong frame"; endif;' \
  "import pandas; x = pandas.read_csv('late.csv'); assert x.shape == ($N, 1) and x.v.dtype == object"
