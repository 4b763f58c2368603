#!/usr/bin/env bash
# The sparse solvers beside a baseline build: spsolpd, spchol and spldl of a tridiagonal matrix of
# 500000 rows (the checks before the factor show there), spconjgradsol of the 5-point Laplacian of
# a 300 x 300 grid (its steps). Each program's whole run under farm-bench, this build (A) and the
# baseline (B) in turn; prints farm-bench's wall rows, the A/B median the figure to quote. One
# thread for BLAS, so that its spinning workers do not blur the ratio.
# Not run by the tests. Usage: bench/sparse/solvers.sh BASELINE_TORVEX [TORVEX]
#   RUNS=7   runs of each command
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BASE=$(realpath -m "${1:?usage: solvers.sh BASELINE_TORVEX [TORVEX]}")
TORVEX=$(realpath -m "${2:-$HERE/../../build/console/torvex}")
RUNS=${RUNS:-7}
for t in "$BASE" "$TORVEX"; do [ -x "$t" ] || { echo "no torvex at $t"; exit 1; }; done
command -v farm-bench >/dev/null 2>&1 || { echo "skipped: farm-bench not installed"; exit 0; }
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
for op in spsolpd spchol spldl spconjgradsol; do
  program=$HERE/solver_$op.ovs
  echo "== $op"
  farm-bench -n "$RUNS" --timeout 600 --vs "$BASE -x -b $program" -- "$TORVEX" -x -b "$program" 2>&1 |
    grep -E '^(A|B|A/B) wall'
done
