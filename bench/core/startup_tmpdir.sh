#!/usr/bin/env bash
# Start-up of an empty program with a full temporary folder: the CPU time (user + system, ms per
# start) of `torvex -b empty.ovs` with an empty private TMPDIR and with FILES unrelated files in
# it, against `python3 -S -c pass`. Rounds interleave the three; each round times RUNS starts of
# each, and the medians over the rounds are printed. Goal: torvex with the full folder at or
# below 1.0 of python3 -S. Both run pinned to one processor (CPU, else the last one) with one math
# thread; the interpreter itself is timed (PYTHON, else the one python3 runs), not a launcher in
# front of it.
# Usage: bench/core/startup_tmpdir.sh [build/console/torvex [rounds [runs [files]]]]
set -u
TORVEX=$(realpath "${1:-build/console/torvex}")
PYTHON=${PYTHON:-$(python3 -S -c 'import sys; print(sys.executable)')}
ROUNDS=${2:-7}
RUNS=${3:-20}
FILES=${4:-30000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
mkdir empty full
: > empty.ovs
(cd full && seq -f 'unrelated.%05g' 1 "$FILES" | xargs touch)
unset TEMP
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
CPU=${CPU:-$(($(nproc) - 1))}

# cpu_ms <command...>: the CPU milliseconds per start of RUNS starts (children's user + system).
cpu_ms() {
  local me=$BASHPID before after
  before=$(awk '{print $16 + $17}' "/proc/$me/stat")
  for ((i = 0; i < RUNS; i++)); do taskset -c "$CPU" "$@" >/dev/null 2>&1 </dev/null; done
  after=$(awk '{print $16 + $17}' "/proc/$me/stat")
  echo "($after - $before) * 1000 / $(getconf CLK_TCK) / $RUNS" | bc -l
}
median() { sort -g | awk '{v[NR] = $1} END {printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: > empty.t; : > full.t; : > python.t
for _ in $(seq "$ROUNDS"); do
  (TMPDIR=$WORK/empty cpu_ms "$TORVEX" -b empty.ovs) >> empty.t
  (TMPDIR=$WORK/full cpu_ms "$TORVEX" -b empty.ovs) >> full.t
  (TMPDIR=$WORK/full cpu_ms "$PYTHON" -S -c pass) >> python.t
done
e=$(median < empty.t); f=$(median < full.t); p=$(median < python.t)
printf '%-40s %10s\n' "CPU ms per start (median of $ROUNDS x $RUNS)" ""
printf '%-40s %10s\n' "torvex -b empty.ovs, empty TMPDIR" "$e"
printf '%-40s %10s\n' "torvex -b empty.ovs, $FILES files" "$f"
printf '%-40s %10s   (%s)\n' "python3 -S -c pass" "$p" "$PYTHON"
printf '%-40s %10s   (goal <= 1.00)\n' "torvex with $FILES files / python3 -S" "$(echo "$f / $p" | bc -l | xargs printf '%.2f')"
