#!/usr/bin/env bash
# A long line plotted and saved as an 800 x 600 PNG by torvex (offscreen) and by matplotlib (Agg),
# N points of a noisy sine each, for N = 10^6 and 10^7: the wall time and the peak resident
# size of the whole run, and the same net of a run that only makes the data. Prints the minimum
# over the rounds and the ratios torvex / matplotlib (below 1: torvex is faster or smaller). Not
# run by the tests; matplotlib is skipped with a line saying so when it is not installed.
# Usage: bench/plots/lines.sh [path/to/torvex]    ROUNDS=3 rounds; SIZES="1000000 10000000"
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-3}
SIZES=${SIZES:-"1000000 10000000"}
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

for n in $SIZES; do
  cat >data.ovs <<OVS
x = seqa(1, 1, $n); y = sin(x / 5000) + 0.3 * rndn($n, 1);
OVS
  cat >plot.ovs <<OVS
x = seqa(1, 1, $n); y = sin(x / 5000) + 0.3 * rndn($n, 1);
__plotxy(x, y);
plotsave("line.png", 800|600, 3);
OVS
  cat >data.py <<PYS
import numpy as np
x = np.arange(1, $n + 1, dtype=float); y = np.sin(x / 5000) + 0.3 * np.random.standard_normal($n)
PYS
  cat >plot.py <<PYS
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
x = np.arange(1, $n + 1, dtype=float); y = np.sin(x / 5000) + 0.3 * np.random.standard_normal($n)
fig = plt.figure(figsize=(8, 6), dpi=100)
plt.plot(x, y)
fig.savefig("line.png")
PYS
  read -r ts tk < <(best "$TORVEX" -nb -nj -b plot.ovs)
  read -r ds dk < <(best "$TORVEX" -nb -nj -b data.ovs)
  [ -s line.png ] || echo "torvex wrote no picture for n = $n"
  printf "n = %-9s torvex:     %6.2f s %7.0f MB  (plot alone %6.2f s %7.0f MB)\n" "$n" "$ts" "$(echo "$tk/1024" | bc -l)" \
    "$(echo "$ts-$ds" | bc -l)" "$(echo "($tk-$dk)/1024" | bc -l)"
  if [ "$HAVE_MPL" = 1 ]; then
    read -r ms mk < <(best $PY plot.py)
    read -r es ek < <(best $PY data.py)
    printf "n = %-9s matplotlib: %6.2f s %7.0f MB  (plot alone %6.2f s %7.0f MB)\n" "$n" "$ms" "$(echo "$mk/1024" | bc -l)" \
      "$(echo "$ms-$es" | bc -l)" "$(echo "($mk-$ek)/1024" | bc -l)"
    printf "n = %-9s torvex / matplotlib: time %.2f, peak size %.2f\n" "$n" "$(echo "$ts/$ms" | bc -l)" "$(echo "$tk/$mk" | bc -l)"
  fi
done
