#!/usr/bin/env bash
# Start-up of an empty program with a full temporary folder: the CPU time (user + system, ms per
# start) of `torvex -b empty.ovs` with an empty private TMPDIR, with FILES unrelated files in it,
# and with FILES batch logs of ended runs (orvex.log.<pid>, pids no process has) in the user's own
# folder of it, against `python3 -S -c pass`. Rounds interleave the four; each round times RUNS
# starts of each, and the medians over the rounds are printed. Goals: torvex with the full folder
# at or below 1.0 of python3 -S; with the old logs within 1.2x of the empty folder. Both run pinned to one processor (CPU, else the last one) with one math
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
mkdir empty full logs
: > empty.ovs
(cd full && seq -f 'unrelated.%05g' 1 "$FILES" | xargs touch)
# Logs of runs that ended: pids above the system's largest, so no process has them; a day old
# they would be swept, so they are recent (a start keeps them).
OWN=logs/orvex-$(id -u)
mkdir -m 700 "$OWN"
PIDMAX=$(cat /proc/sys/kernel/pid_max)
(cd "$OWN" && seq -f "orvex.log.%.0f" $((PIDMAX + 1)) $((PIDMAX + FILES)) | xargs touch)
# A start sweeps the folder at most once an hour: one start before the rounds makes that sweep,
# and the rounds time the starts a user makes within the hour.
TMPDIR=$WORK/logs "$TORVEX" -b empty.ovs >/dev/null 2>&1 </dev/null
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

: > empty.t; : > full.t; : > logs.t; : > python.t
for _ in $(seq "$ROUNDS"); do
  (TMPDIR=$WORK/empty cpu_ms "$TORVEX" -b empty.ovs) >> empty.t
  (TMPDIR=$WORK/full cpu_ms "$TORVEX" -b empty.ovs) >> full.t
  (TMPDIR=$WORK/logs cpu_ms "$TORVEX" -b empty.ovs) >> logs.t
  (TMPDIR=$WORK/full cpu_ms "$PYTHON" -S -c pass) >> python.t
done
e=$(median < empty.t); f=$(median < full.t); l=$(median < logs.t); p=$(median < python.t)
printf '%-40s %10s\n' "CPU ms per start (median of $ROUNDS x $RUNS)" ""
printf '%-40s %10s\n' "torvex -b empty.ovs, empty TMPDIR" "$e"
printf '%-40s %10s\n' "torvex -b empty.ovs, $FILES files" "$f"
printf '%-40s %10s\n' "torvex -b empty.ovs, $FILES ended logs" "$l"
printf '%-40s %10s   (%s)\n' "python3 -S -c pass" "$p" "$PYTHON"
printf '%-40s %10s   (goal <= 1.00)\n' "torvex with $FILES files / python3 -S" "$(echo "$f / $p" | bc -l | xargs printf '%.2f')"
printf '%-40s %10s   (goal <= 1.20)\n' "torvex with $FILES ended logs / empty" "$(echo "$l / $e" | bc -l | xargs printf '%.2f')"
