#!/usr/bin/env bash
# + and .* of two random sparse matrices of 10^6 stored entries: the sparse library's element-wise engine
# (BM_RandomAdd, BM_RandomMul of build/bench/sparse_elementwise_bench: a new result, the walk, the result
# finalised) beside GNU Octave's operators on matrices built the same way (programs/sparse_elementwise.m).
# Both run round by round so that a slow spell of the machine hits both alike. Prints the median over the
# rounds of each system's mean milliseconds per operation and the ratio torvex / octave (below 1: faster).
# Not run by the tests. Usage: bench/compare/sparse_elementwise.sh [path/to/sparse_elementwise_bench]
#   ROUNDS=5   rounds
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
BENCH=$(realpath -m "${1:-build/bench/sparse_elementwise_bench}")
ROUNDS=${ROUNDS:-5}
[ -x "$BENCH" ] || { echo "no benchmark at $BENCH (build first)"; exit 1; }
command -v octave-cli >/dev/null 2>&1 || { echo "skipped: octave (octave-cli not installed)"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Octave runs in a folder of its own, so a crash file (octave-workspace) never lands in the tree.
mkdir "$WORK/run" || exit 1
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS" >&2
  "$BENCH" --benchmark_filter='BM_Random(Add|Mul)$' --benchmark_format=csv 2>/dev/null |
    awk -F, -v r="$round" '$1 ~ /BM_RandomAdd/ { print "add torvex", r, $3 } $1 ~ /BM_RandomMul/ { print "mul torvex", r, $3 }' >>"$WORK/results"
  (cd "$WORK/run" && octave-cli --norc -q "$HERE/programs/sparse_elementwise.m" 2>/dev/null) |
    awk -v r="$round" '$1 == "add" || $1 == "mul" { print $1, "octave", r, $2 }' >>"$WORK/results"
done
awk '
function median(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ n[$1, $2]++; t[$1, $2, n[$1, $2]] = $4 }
END {
  printf "%-4s %12s %12s %8s\n", "op", "torvex ms", "octave ms", "ratio"
  split("add mul", ops, " ")
  for (o = 1; o <= 2; o++) {
    op = ops[o]
    if (!n[op, "torvex"] || !n[op, "octave"]) { printf "%-4s missing results\n", op; continue }
    delete a; for (i = 1; i <= n[op, "torvex"]; i++) a[i] = t[op, "torvex", i]; mt = median(a, n[op, "torvex"])
    delete a; for (i = 1; i <= n[op, "octave"]; i++) a[i] = t[op, "octave", i]; mo = median(a, n[op, "octave"])
    printf "%-4s %12.2f %12.2f %8.2f\n", op, mt, mo, mt / mo
  }
}' "$WORK/results"
