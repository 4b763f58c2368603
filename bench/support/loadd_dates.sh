#!/usr/bin/env bash
# loadd of a CSV file of N rows and 11 columns, three of them dates (ISO days, day/month/year days
# and ISO date-times), five numbers and three texts, against pandas read_csv (the three date
# columns parsed as dates) and data.table's fread where they are installed, each net of its
# start-up. Prints the minimum over the rounds of each time and the ratios torvex / peer (below 1:
# torvex is faster). Not run by the tests.
# Usage: bench/support/loadd_dates.sh [path/to/torvex]    ROUNDS=3 rounds; N=1000000 rows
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

# The file: days drawn from 1990 to 2029, the civil date of a day number as Hinnant's days_from_civil
# inverse gives it, a time of day in seconds, prices, counts, rates and short texts.
awk -v n="$N" '
function civil(z,   era, doe, yoe, doy, mp) {
  z += 719468; era = int(z / 146097); doe = z - era * 146097
  yoe = int((doe - int(doe / 1460) + int(doe / 36524) - int(doe / 146096)) / 365)
  Y = yoe + era * 400; doy = doe - (365 * yoe + int(yoe / 4) - int(yoe / 100)); mp = int((5 * doy + 2) / 153)
  D = doy - int((153 * mp + 2) / 5) + 1; M = mp < 10 ? mp + 3 : mp - 9; if (M <= 2) Y++
}
BEGIN {
  print "id,trade_date,settle_date,stamp,price,quantity,amount,rate,score,region,desk"
  split("north south east west centre", region, " ")
  srand(1)
  for (i = 1; i <= n; i++) {
    day = 7305 + int(rand() * 14610)
    civil(day); trade = sprintf("%04d-%02d-%02d", Y, M, D)
    civil(day + 2); settle = sprintf("%02d/%02d/%04d", D, M, Y)
    civil(day); s = int(rand() * 86400)
    stamp = sprintf("%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, int(s / 3600), int(s / 60) % 60, s % 60)
    price = rand() * 500; qty = int(rand() * 1000) + 1
    printf "%d,%s,%s,%s,%.4f,%d,%.2f,%.6f,%.3f,%s,desk%d\n", i, trade, settle, stamp, price, qty, price * qty,
      rand() * 0.1, rand() * 100 - 50, region[int(rand() * 5) + 1], int(rand() * 40)
  }
}' > data.csv

echo "" > empty.ovs
echo 'x = loadd("data.csv"); if rows(x) /= '"$N"' or cols(x) /= 11 or sumc(__getcoltypes(x) .== 3) /= 3; errorlog "wrong frame"; endif;' > load.ovs
cat > load.py <<PY
import pandas
x = pandas.read_csv("data.csv", parse_dates=["trade_date", "stamp"])
x["settle_date"] = pandas.to_datetime(x["settle_date"], format="%d/%m/%Y")
assert x.shape == ($N, 11)
PY
echo "import pandas" > base.py
echo 'library(data.table); x <- fread("data.csv"); x[, settle_date := as.IDate(settle_date, "%d/%m/%Y")]; stopifnot(nrow(x) == '"$N"')' > load.R
echo 'library(data.table)' > base.R

. "$HERE/timing.sh"
net() { echo "$1 - $2" | bc -l; }
"$TORVEX" -nb -nj -x -b load.ovs >/dev/null || { echo "torvex failed on the file"; exit 1; }
t_torvex=$(net "$(best "$TORVEX" -nb -nj -b load.ovs)" "$(best "$TORVEX" -nb -nj -b empty.ovs)")
printf "%-28s %8.3f s\n" "torvex loadd" "$t_torvex"
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
if "$PY" -c "import pandas" 2>/dev/null; then
  t_pandas=$(net "$(best "$PY" load.py)" "$(best "$PY" base.py)")
  printf "%-28s %8.3f s   ratio torvex/pandas %6.2f\n" "pandas read_csv" "$t_pandas" "$(echo "$t_torvex / $t_pandas" | bc -l)"
else
  echo "skipped: pandas (not installed)"
fi
if command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(data.table)' >/dev/null 2>&1; then
  t_fread=$(net "$(best Rscript load.R)" "$(best Rscript base.R)")
  printf "%-28s %8.3f s   ratio torvex/fread %6.2f\n" "data.table fread" "$t_fread" "$(echo "$t_torvex / $t_fread" | bc -l)"
else
  echo "skipped: data.table (R or the package not installed)"
fi
