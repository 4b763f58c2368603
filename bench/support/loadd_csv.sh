#!/usr/bin/env bash
# loadd of a numeric CSV file of N rows and 10 columns with a header, against pandas read_csv and
# R's read.csv of the same file where they are installed, each net of its start-up (an empty
# program). Prints the minimum over the rounds of each time and the ratios torvex / peer (below 1:
# torvex is faster). Not run by the tests.
# Usage: bench/support/loadd_csv.sh [path/to/torvex]    ROUNDS=3 rounds; N=1000000 rows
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

# The file: a header, then rows of ten numbers of a few digits each.
awk -v n="$N" 'BEGIN {
  print "c1,c2,c3,c4,c5,c6,c7,c8,c9,c10"
  srand(1)
  for (i = 1; i <= n; i++) {
    line = sprintf("%d", i)
    for (j = 2; j <= 10; j++) line = line sprintf(",%.4f", rand() * 1000 - 500)
    print line
  }
}' > data.csv

echo "" > empty.ovs
echo 'x = loadd("data.csv"); if rows(x) /= '"$N"' or cols(x) /= 10; errorlog "wrong shape"; endif;' > load.ovs
echo "" > empty.py
echo 'import pandas; x = pandas.read_csv("data.csv"); assert x.shape == ('"$N"', 10)' > load.py
echo "import pandas" > base.py
echo "" > empty.R
echo 'x <- read.csv("data.csv"); stopifnot(nrow(x) == '"$N"', ncol(x) == 10)' > load.R

now() { date +%s.%N; }
best() {
  local min=""
  for _ in $(seq "$ROUNDS"); do
    local t0 t1 d
    t0=$(now); "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; echo "nan"; return; }; t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$min" ] || [ "$(echo "$d < $min" | bc -l)" = 1 ]; then min=$d; fi
  done
  echo "$min"
}
net() { echo "$1 - $2" | bc -l; }

PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
t_torvex=$(net "$(best "$TORVEX" -nb -nj -b load.ovs)" "$(best "$TORVEX" -nb -nj -b empty.ovs)")
printf "%-28s %8.3f s\n" "torvex loadd" "$t_torvex"
if "$PY" -c "import pandas" 2>/dev/null; then
  t_pandas=$(net "$(best "$PY" load.py)" "$(best "$PY" base.py)")
  printf "%-28s %8.3f s   ratio torvex/pandas %6.2f\n" "pandas read_csv" "$t_pandas" "$(echo "$t_torvex / $t_pandas" | bc -l)"
else
  echo "skipped: pandas (not installed)"
fi
if command -v Rscript >/dev/null 2>&1; then
  t_r=$(net "$(best Rscript load.R)" "$(best Rscript empty.R)")
  printf "%-28s %8.3f s   ratio torvex/R %6.2f\n" "R read.csv" "$t_r" "$(echo "$t_torvex / $t_r" | bc -l)"
else
  echo "skipped: R (Rscript not installed)"
fi
