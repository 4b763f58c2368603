#!/usr/bin/env bash
# loadd of wide delimited text: a header and 3 rows of text cells in K columns, for several K,
# against pandas read_csv and data.table's fread of the same file where they are installed, each
# net of its start-up (an empty program). Prints the minimum over the rounds of each time, the
# growth from one K to the next (linear: as the K ratio) and the ratios torvex / peer. Not run by
# the tests.
# Usage: bench/support/loadd_wide.sh [path/to/torvex]    ROUNDS=3 rounds; WIDTHS="2000 4000 8000 100000"
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
WIDTHS=${WIDTHS:-"2000 4000 8000 100000"}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"

. "$HERE/timing.sh"
net() { echo "$1 - $2" | bc -l; }

PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
HAVE_PANDAS=0; "$PY" -c "import pandas" 2>/dev/null && HAVE_PANDAS=1
HAVE_FREAD=0; command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(data.table)' >/dev/null 2>&1 && HAVE_FREAD=1
[ "$HAVE_PANDAS" = 1 ] || echo "skipped: pandas (not installed)"
[ "$HAVE_FREAD" = 1 ] || echo "skipped: data.table (not installed)"
echo "" > empty.ovs
echo "import pandas" > base.py
echo 'library(data.table)' > base.R

previous=""
for k in $WIDTHS; do
  awk -v k="$k" 'BEGIN { for (r = 0; r < 4; r++) { l = ""; for (j = 1; j <= k; j++) { v = r == 0 ? "c" j : "t" r "x" j; l = l (j > 1 ? "," : "") v } print l } }' > wide.csv
  echo 'x = loadd("wide.csv"); if rows(x) /= 3 or cols(x) /= '"$k"'; errorlog "wrong shape"; endif;' > load.ovs
  t=$(net "$(best "$TORVEX" -nb -nj -b load.ovs)" "$(best "$TORVEX" -nb -nj -b empty.ovs)")
  growth=""
  [ -n "$previous" ] && growth=$(printf "   x%.2f for x%.2f columns" "$(echo "$t / ${previous#* }" | bc -l)" "$(echo "$k / ${previous% *}" | bc -l)")
  printf "%-8s columns  torvex loadd %8.3f s%s\n" "$k" "$t" "$growth"
  previous="$k $t"
  if [ "$HAVE_PANDAS" = 1 ]; then
    echo 'import pandas; x = pandas.read_csv("wide.csv"); assert x.shape == (3, '"$k"')' > load.py
    tp=$(net "$(best "$PY" load.py)" "$(best "$PY" base.py)")
    printf "%-8s columns  pandas       %8.3f s   ratio torvex/pandas %6.2f\n" "$k" "$tp" "$(echo "$t / $tp" | bc -l)"
  fi
  if [ "$HAVE_FREAD" = 1 ]; then
    echo 'library(data.table); x <- fread("wide.csv"); stopifnot(nrow(x) == 3, ncol(x) == '"$k"')' > load.R
    tr=$(net "$(best Rscript load.R)" "$(best Rscript base.R)")
    printf "%-8s columns  fread        %8.3f s   ratio torvex/fread %6.2f\n" "$k" "$tr" "$(echo "$t / $tr" | bc -l)"
  fi
done
