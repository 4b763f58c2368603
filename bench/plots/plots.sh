#!/usr/bin/env bash
# Graphs plotted and saved as 800 x 600 PNGs by torvex (offscreen) and by matplotlib (Agg): each
# row a kind and a point count, the wall time and the peak resident size of the whole run, and
# the same net of a run that only makes the data. Prints the minimum over the rounds and the
# ratios torvex / matplotlib (below 1: torvex is faster or smaller). Not run by the tests;
# matplotlib is skipped with a line saying so when it is not installed.
#   line_1e6, line_1e7       a long line: a noisy sine of N points
#   scatter_1e5, scatter_1e6 a scatter of N normal points, correlated, with the default marks
#   textbox_1024 ... textbox_65536  a line of 20 points with a text box of N characters (words of
#                            five letters, lines of 80); its time grows as N does, not faster
# Usage: bench/plots/plots.sh [path/to/torvex]    ROUNDS=3 rounds; ROWS="line_1e6 ... scatter_1e6"
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
ROWS=${ROWS:-"line_1e6 line_1e7 scatter_1e5 scatter_1e6 textbox_1024 textbox_16384 textbox_65536"}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the peak size"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK QT_QPA_PLATFORM=offscreen
cd "$WORK"
PY=/usr/bin/python3
HAVE_MPL=1
$PY -c "import matplotlib" 2>/dev/null || { HAVE_MPL=0; echo "matplotlib is not installed: torvex alone"; }

# One run: "seconds kilobytes" of the command.
measure() {
  /usr/bin/time -f "%e %M" -o t.txt "$@" >/dev/null 2>err.txt || { echo "failed: $*" >&2; cat err.txt >&2; echo "nan nan"; return; }
  tail -1 t.txt
}
# Minimum over the rounds of each column.
best() {
  local out="" s k bs=inf bk=inf
  for ((r = 0; r < ROUNDS; ++r)); do
    read -r s k < <(measure "$@")
    bs=$(awk -v a="$bs" -v b="$s" 'BEGIN { print (b < a || a == "inf") ? b : a }')
    bk=$(awk -v a="$bk" -v b="$k" 'BEGIN { print (b < a || a == "inf") ? b : a }')
  done
  echo "$bs $bk"
}

# The data and the drawing of a row in each language: "data plot" lines of torvex, then of Python.
row_code() {
  local n=$1 kind=$2
  case $kind in
    line)
      OVS_DATA="x = seqa(1, 1, $n); y = sin(x / 5000) + 0.3 * rndn($n, 1);"
      OVS_PLOT="__plotxy(x, y);"
      PY_DATA="x = np.arange(1, $n + 1, dtype=float); y = np.sin(x / 5000) + 0.3 * np.random.standard_normal($n)"
      PY_PLOT="plt.plot(x, y)" ;;
    scatter)
      OVS_DATA="x = rndn($n, 1); y = 0.6 * x + 0.8 * rndn($n, 1);"
      OVS_PLOT="__plotscatter(x, y);"
      PY_DATA="x = np.random.standard_normal($n); y = 0.6 * x + 0.8 * np.random.standard_normal($n)"
      PY_PLOT="plt.scatter(x, y)" ;;
    textbox)
      OVS_DATA="k = seqa(0, 1, $n); e = (k+1) % 81 .== 0; w = ((k+1) % 6 .== 0) .and .not e; c = (97 + k % 26) .* (.not e .and .not w) + 32 * w + 10 * e; s = chrs(c); x = seqa(1, 1, 20);"
      OVS_PLOT="__plotxy(x, x); plotaddtextbox(s, 2, 10);"
      PY_DATA="s = ''.join(chr(10) if (k + 1) % 81 == 0 else ' ' if (k + 1) % 6 == 0 else chr(97 + k % 26) for k in range($n)); x = np.arange(1, 21, dtype=float)"
      PY_PLOT="plt.plot(x, x); plt.text(2, 10, s)" ;;
  esac
}

for row in $ROWS; do
  kind=${row%_*}
  n=$(awk -v e="${row##*_}" 'BEGIN { split(e, p, "e"); printf "%d", (2 in p) ? p[1] * 10 ^ p[2] : p[1] }')
  case $kind in line | scatter | textbox) ;; *) echo "unknown row $row"; continue ;; esac
  row_code "$n" "$kind"
  echo "$OVS_DATA" >data.ovs
  printf '%s\n%s\nplotsave("plot.png", 800|600, 3);\n' "$OVS_DATA" "$OVS_PLOT" >plot.ovs
  printf 'import numpy as np\n%s\n' "$PY_DATA" >data.py
  cat >plot.py <<PYS
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
$PY_DATA
fig = plt.figure(figsize=(8, 6), dpi=100)
$PY_PLOT
fig.savefig("plot.png")
PYS
  rm -f plot.png
  read -r ts tk < <(best "$TORVEX" -nb -nj -b plot.ovs)
  read -r ds dk < <(best "$TORVEX" -nb -nj -b data.ovs)
  [ -s plot.png ] || echo "torvex wrote no picture for $row"
  printf "%-12s torvex:     %6.2f s %7.0f MB  (plot alone %6.2f s %7.0f MB)\n" "$row" "$ts" "$(echo "$tk/1024" | bc -l)" \
    "$(echo "$ts-$ds" | bc -l)" "$(echo "($tk-$dk)/1024" | bc -l)"
  if [ "$HAVE_MPL" = 1 ]; then
    read -r ms mk < <(best $PY plot.py)
    read -r es ek < <(best $PY data.py)
    printf "%-12s matplotlib: %6.2f s %7.0f MB  (plot alone %6.2f s %7.0f MB)\n" "$row" "$ms" "$(echo "$mk/1024" | bc -l)" \
      "$(echo "$ms-$es" | bc -l)" "$(echo "($mk-$ek)/1024" | bc -l)"
    printf "%-12s torvex / matplotlib: time %.2f, peak size %.2f\n" "$row" "$(echo "$ts/$ms" | bc -l)" "$(echo "$tk/$mk" | bc -l)"
  fi
done
