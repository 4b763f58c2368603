#!/usr/bin/env bash
# Side-by-side timings of torvex against GNU Octave, R, CPython, NumPy, SciPy and pandas on the same
# programs (programs/ beside this script, one file per row and system). Every system runs each row
# once per round, round by round, so that a slow spell of the machine hits all of them alike. Every
# row program but the start-up row's times its own operation after building the operands and a
# warm-up run of it: the median over rounds, each repeating it until it
# takes at least 0.3 s; it prints "seconds S". The start-up row is the whole run of an empty program,
# timed from outside; a row program that prints no time fails its row. Every row program prints
# "checksum C" of its result; the checksums of the peers are compared with torvex's. Every system
# runs under one OpenBLAS environment (the kernel each loads is printed) and one thread count.
# Prints, for each row and peer, the minimum and median over the rounds of the ratio torvex / peer
# (below 1: torvex is faster) and the threads each side's runs used (measured: CPU over wall
# time), the CPU time of the start-up row, the peak resident size of the memory rows, and the checksums. Not run by the tests.
# Systems that are not installed are skipped with a line saying so.
# Usage: bench/compare/compare.sh [path/to/torvex]
#   ROUNDS=5        rounds
#   ROWS="..."      rows to run (default: all, in the order below)
#   SYSTEMS="..."   systems to run besides torvex (default: octave R python numpy scipy pandas)
#   THREADS=n       BLAS and OpenMP threads of every system (default: each library's own count)
#   LIMIT=120       seconds one run may take; a peer that times out is dropped from that row
#   TORVEX0=path    another torvex build, run as the peer "torvex0" (before and after a change)
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
TORVEX=$(realpath -m "${1:-build/console/torvex}")
ROUNDS=${ROUNDS:-5}
LIMIT=${LIMIT:-120}
ALL_ROWS="startup scalar_loop proc_calls indexed strbuild_1e5 strbuild_1e6 strappend_1e6 ftosbuild_1e6 matmul elementwise outerjoin_1e6 isrowunique_1e6 inv_pd2000 chol_pd2000 solve_pd2000 solpd_2000 sortc_1e7 sorthc_1e7 sorthc_nan_1e7 sorthc_rows_1e7 unique_1e7 aggregate_sum_1e7 aggregate_mean_1e7 aggregate_median_1e7 olsqr_1e6x10 matwrite_1e6x10 matreplace_1e6x10 oxawrite_1e6x10 recserar_1e7 rndn_1e7 csv_1e6 csvdates_1e6 csvquoted_1e6 csvids_1e6 csvwrite_1e6 threadfor_8 block_global_reads fft_2e20 rfft_2e20 rfftp_2e20 eigh_1000 eighv_1000 svds_1000 spsol spcg"
# Goals (ratio med at or below 1): rndn_1e7 against NumPy's default_rng().standard_normal;
# strappend_1e6 (s = s $+ a $+ b) against CPython's s += a + b; aggregate_sum_1e7 and
# aggregate_mean_1e7 (10^7 rows, 1001 keys) against pandas' groupby().sum() and .mean() at 1 and 8
# threads; csv_1e6 and csvwrite_1e6 (10^6 x 7 numbers, 15 digits written) against data.table's
# fread and fwrite at 1 and 8 threads, the write's peak memory at or below fwrite's; sorthc_1e7
# against data.table's fsort at 1 and 8 threads; aggregate_median_1e7 (group medians) at or under
# pandas' groupby().median(); sorthc_nan_1e7 (one missing value) within 1.2x of NumPy's np.sort;
# sorthc_rows_1e7 (10^7 x 2 on a key of 1000 values) within 2x of data.table's dt[order(g)];
# ftosbuild_1e6 (s = s $+ ftos(i, "%*.*lf", 1, 0) $+ ",") within 2x of CPython's "%*.*f" % (1, 0, float(i));
# csvdates_1e6 (two ISO date columns) within 1.5x and csvquoted_1e6 (one quoted text column) within
# 2x of data.table's fread at 1 thread.
ROWS=${ROWS:-$ALL_ROWS}
SYSTEMS=${SYSTEMS:-octave R python numpy scipy pandas}
PROGS=$HERE/programs
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
# The short rows' Python helper (programs/bench_repeat.py) is imported from beside the programs.
export PYTHONDONTWRITEBYTECODE=1
PIN=""
if [ -n "${THREADS:-}" ]; then
  export OPENBLAS_NUM_THREADS=$THREADS OMP_NUM_THREADS=$THREADS MKL_NUM_THREADS=$THREADS
  # The task pools that follow the processor mask (TBB's arena, data.table's threads) see THREADS
  # processors: every run is bound to the first THREADS of them.
  command -v taskset >/dev/null 2>&1 && PIN="taskset -c 0-$((THREADS - 1))"
  echo "threads: $THREADS for every system (OPENBLAS_NUM_THREADS, OMP_NUM_THREADS, each language's own setting${PIN:+, bound to processors 0-$((THREADS - 1)) by taskset})"
else
  echo "threads: each library's default (OpenBLAS: $(nproc) processors); THREADS=n pins them"
fi
# The threads of a row are measured, not declared: the CPU time of each run (user + system) over
# its wall time, the median over the rounds. The run's set-up (building the operands) is counted
# too and is mostly serial, so the figure is a lower bound of the threads of the timed operation;
# 1.0 is a serial run.
# Under THREADS each program starts by setting its own language's thread counts: torvex's math-kit
# and thread-statement counts (sysstate 41 and 42), data.table's threads in R. Without THREADS,
# data.table is set to every processor, as the others take them.
declare -A PROLOGUE=()
if [ -n "${THREADS:-}" ]; then
  PROLOGUE[ovs]="call sysstate(41, $THREADS); call sysstate(42, $THREADS);"
  PROLOGUE[R]="if (requireNamespace(\"data.table\", quietly = TRUE)) invisible(data.table::setDTthreads($THREADS))"
else
  # data.table starts on half the processors; torvex's pools and OpenBLAS take them all.
  PROLOGUE[R]="if (requireNamespace(\"data.table\", quietly = TRUE)) invisible(data.table::setDTthreads($(nproc)))"
fi
[ -z "${OPENBLAS_CORETYPE:-}" ] || echo "OPENBLAS_CORETYPE=$OPENBLAS_CORETYPE for every system"

have() { command -v "$1" >/dev/null 2>&1; }
# Debian's interpreter, which is the one its NumPy package belongs to.
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3

# System name -> program file extension and command (the program file is appended).
declare -A EXT=([torvex]=ovs [torvex0]=ovs [octave]=m [R]=R [python]=py [numpy]=np.py [scipy]=sp.py [pandas]=pd.py)
declare -A CMD=(
  [torvex]="$PIN $TORVEX -nb -nj -b"
  [torvex0]="$PIN $(realpath -m "${TORVEX0:-none}") -nb -nj -b"
  [octave]="$PIN octave-cli --norc -q"
  [R]="$PIN Rscript --vanilla"
  [python]="$PIN $PY"
  [numpy]="$PIN $PY"
  [scipy]="$PIN $PY"
  [pandas]="$PIN $PY"
)
MEMORY_ROWS="matmul elementwise csv_1e6 csvdates_1e6 csvquoted_1e6 csvwrite_1e6"
# The start-up row's CPython starts without site (python3 -S), the interpreter alone as torvex -b.
declare -A STARTUP_FLAGS=([python]="-S")

SYS=(torvex)
if [ -n "${TORVEX0:-}" ]; then
  [ -x "$TORVEX0" ] && SYS+=(torvex0) || echo "skipped: torvex0 (no program at $TORVEX0)"
fi
for s in $SYSTEMS; do
  case $s in
    octave) have octave-cli && SYS+=(octave) || echo "skipped: octave (octave-cli not installed)" ;;
    R) have Rscript && SYS+=(R) || echo "skipped: R (Rscript not installed)" ;;
    python) have "$PY" && SYS+=(python) || echo "skipped: python (python3 not installed)" ;;
    numpy|scipy|pandas)
      if have "$PY" && "$PY" -c "import $s" 2>/dev/null; then SYS+=("$s"); else echo "skipped: $s (python3 $s not installed)"; fi ;;
    *) echo "unknown system $s" ;;
  esac
done
# The OpenBLAS kernel each system loads, as OpenBLAS reports it when it starts.
for s in "${SYS[@]}"; do
  case $s in
    numpy|scipy|pandas)
      mod=$s; [ "$s" = scipy ] && mod=scipy.linalg # SciPy loads its BLAS with its linear algebra
      core=$(OPENBLAS_VERBOSE=2 "$PY" -c "import $mod" 2>&1 | grep -m1 '^Core:') ;;
    python) core="(no BLAS)" ;;
    *) core=$(cd "$WORK" && OPENBLAS_VERBOSE=2 timeout 60 ${CMD[$s]} "$PROGS/startup.${EXT[$s]}" 2>&1 </dev/null | grep -m1 '^Core:') ;;
  esac
  echo "OpenBLAS kernel of $s: ${core:-not reported (another BLAS, or none loaded at start)}"
done
TIMER=""
[ -x /usr/bin/time ] && TIMER=/usr/bin/time || echo "no /usr/bin/time (Debian package time): peak memory not measured"

# The CPU time of the start-up row comes from perf stat's task clock (microseconds) where perf is
# installed: GNU time's user and system times have a resolution of 10 ms.
PERF=""
have perf && perf stat -x, -e task-clock -o /dev/null true 2>/dev/null && PERF=perf
[ -n "$PERF" ] || echo "no usable perf: start-up CPU from GNU time (10 ms resolution)"

# run_one <system> <file> [cpu]: prints "seconds kib cpu-seconds inprocess wall-seconds", or "fail" /
# "timeout";
# the in-process time replaces the wall time where the program prints one (inprocess 1); with cpu,
# the CPU time is perf's task clock where perf is usable.
run_one() {
  local t0 t1 rc kib=- cpu=- own pre=() cmd=${CMD[$1]}
  [ "${3:-}" = cpu ] && [ -n "$PERF" ] && pre=(perf stat -x, -e task-clock -o "$WORK/perf" --)
  [ "${3:-}" = cpu ] && cmd="$cmd ${STARTUP_FLAGS[$1]:-}"
  t0=$(date +%s%N)
  if [ -n "$TIMER" ]; then
    $TIMER -f "%M %U %S" -o "$WORK/rss" "${pre[@]}" timeout "$LIMIT" $cmd "$2" >"$WORK/out" 2>"$WORK/err" </dev/null
  else
    "${pre[@]}" timeout "$LIMIT" $cmd "$2" >"$WORK/out" 2>"$WORK/err" </dev/null
  fi
  rc=$?
  t1=$(date +%s%N)
  [ "$rc" = 124 ] && { echo timeout; return; }
  [ "$rc" = 0 ] || { echo fail; return; }
  [ -n "$TIMER" ] && read -r kib cpu <<<"$(tail -1 "$WORK/rss" | awk '{ printf "%s %.3f", $1, $2 + $3 }')"
  [ ${#pre[@]} -gt 0 ] && cpu=$(awk -F, '$3 == "task-clock" { printf "%.4f", $1 / 1000; exit }' "$WORK/perf")
  own=$(awk '$1 == "seconds" { print $NF; exit }' "$WORK/out")
  local wall
  wall=$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.6f", (a - b) / 1e9 }')
  if [ -n "$own" ]; then
    echo "$own $kib $cpu 1 $wall"
  else
    echo "$wall $kib $cpu 0 $wall"
  fi
}

# The checksum the last run printed, "-" when it did not.
checksum_of() { awk '$1 == "checksum" { print $NF; found = 1; exit } END { if (!found) print "-" }' "$WORK/out"; }

# The program a system runs: the row's file, after the language's prologue where there is one.
program_for() { # <system> <file>
  local ext=${2##*.} out
  [ -n "${PROLOGUE[$ext]:-}" ] || { echo "$2"; return; }
  out=$WORK/prog/$1.$(basename "$2")
  [ -f "$out" ] || { mkdir -p "$WORK/prog"; { echo "${PROLOGUE[$ext]}"; cat "$2"; } >"$out"; }
  echo "$out"
}

# Peers run in a folder of their own: files they leave behind (octave-workspace) never reach the tree.
mkdir "$WORK/run" && cd "$WORK/run" || exit 1
# The file every system's CSV row reads: 10^6 rows of seven numbers (integers, short and long
# decimals, exponents) under a header line.
case " $ROWS " in
  *" csv_1e6 "*)
    awk 'BEGIN { srand(7); print "a,b,c,d,e,f,g"
      for (i = 1; i <= 1000000; i++)
        printf "%d,%.3f,%d,%.6f,%.15g,%d,%.4e\n", i, i / 7, i % 13, i * 0.001, rand() * 1000 - 500, int(rand() * 100000), rand() * 1e-3 }' \
      >csv_1e6.csv ;;
esac
# The dates row's file: the same shape with a date and a date-time column (days repeat for 1000
# rows, the seconds change on each).
case " $ROWS " in
  *" csvdates_1e6 "*)
    awk 'BEGIN { srand(7); print "a,b,c,d,e,f,g"
      for (i = 1; i <= 1000000; i++) { dd = int(i / 1000); y = 2000 + int(dd / 336); m = 1 + int(dd / 28) % 12; d = 1 + dd % 28
        printf "%d,%04d-%02d-%02d,%.3f,%04d-%02d-%02d %02d:%02d:%02d,%.6f,%d,%.4e\n", i, y, m, d, i / 7, y, m, d, int(i / 3600) % 24, int(i / 60) % 60, i % 60, i * 0.001, int(rand() * 100000), rand() * 1e-3 } }' \
      >csvdates_1e6.csv ;;
esac
# The quoted row's file: six numbers and a quoted text column of 1000 labels, a tenth of them with
# a delimiter and doubled quotes inside.
case " $ROWS " in
  *" csvquoted_1e6 "*)
    awk 'BEGIN { srand(11); print "a,b,c,name,e,f,g"
      for (i = 1; i <= 1000000; i++) { k = int(rand() * 1000)
        if (k % 10 == 0) nm = sprintf("\"Smith, J. \"\"%d\"\"\"", k); else nm = sprintf("\"item %d\"", k)
        printf "%d,%.3f,%d,%s,%.6f,%d,%.4e\n", i, i / 7, i % 13, nm, i * 0.001, int(rand() * 100000), rand() * 1e-3 } }' \
      >csvquoted_1e6.csv ;;
esac
# The ids row's file: plain numbers beside whole numbers of 16 digits below 2^53 (c) and of 17
# digits past it (d), as database dumps hold order ids.
case " $ROWS " in
  *" csvids_1e6 "*)
    awk 'BEGIN { srand(13); print "a,b,c,d,e,f,g"
      for (i = 1; i <= 1000000; i++)
        printf "%d,%.3f,%d%09d,%d%010d,%d,%.6f,%.4e\n", i, i / 7, 1000000 + i % 1000, i, 9007199 + i % 3000, i * 7, int(rand() * 100000), i * 0.001, rand() * 1e-3 }' \
      >csvids_1e6.csv ;;
esac
# Each line of $WORK/results: row system round seconds peak-kib cpu-seconds wall-seconds
declare -A DROPPED
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS" >&2
  for row in $ROWS; do
    for s in "${SYS[@]}"; do
      [ -n "${DROPPED[$row/$s]:-}" ] && continue
      prog=$PROGS/$row.${EXT[$s]}
      [ -f "$prog" ] || continue
      [ "$row" = startup ] || prog=$(program_for "$s" "$prog")
      if [ "$row" = startup ]; then p=$(run_one "$s" "$prog" cpu); else p=$(run_one "$s" "$prog"); fi
      [ "$round" = 1 ] && echo "$row $s $(checksum_of)" >>"$WORK/checks"
      # every row but start-up times its operation itself
      case $row/$(awk '{ print $4 }' <<<"$p") in
        startup/*|*/1|*/) ;; # timed in the program, or a failure or timeout
        *) p=untimed ;;
      esac
      case $p in
        timeout|fail|untimed)
          DROPPED[$row/$s]=1
          case $p in
            timeout) why="over ${LIMIT}s" ;;
            untimed) why="the program printed no seconds" ;;
            *) why="failed: $(head -c 200 "$WORK/err" | tr '\n' ' ')" ;;
          esac
          echo "$row: $s dropped ($why)" >&2
          echo "$row $s $round drop -" >>"$WORK/results"
          continue ;;
      esac
      read -r pt pk pc _ pw <<<"$p"
      echo "$row $s $round $pt $pk $pc $pw" >>"$WORK/results"
    done
  done
done

# Ratios per round (torvex / peer), then min and median of each.
awk -v RES=0.001 -v rows="$ROWS" -v sys="${SYS[*]}" -v memrows="$MEMORY_ROWS" '
function median(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function minof(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
FNR == NR { next }
{ if ($4 == "drop") { dropped[$1 "/" $2] = 1; next } net[$1, $2, $3] = $4; rss[$1, $2, $3] = $5; cpu[$1, $2, $3] = $6; seen[$1, $2] = 1; if ($3 > nr) nr = $3
  if ($6 != "-" && $7 > 0) { k = ++nthr[$1, $2]; thrs[$1, $2, k] = $6 / $7 } }
# The median of the measured threads (CPU over wall time) of a row and system, or "-".
function threads(row, s,   i, n, a) {
  n = nthr[row, s]; if (!n) return "-"
  for (i = 1; i <= n; i++) a[i] = thrs[row, s, i]
  return sprintf("%.1f", median(a, n))
}
END {
  nrow = split(rows, R, " "); ns = split(sys, S, " ")
  printf "%-18s %-8s %10s %10s %10s %10s %13s\n", "row", "peer", "torvex s", "peer s", "ratio min", "ratio med", "threads t/p"
  for (i = 1; i <= nrow; i++) {
    row = R[i]
    if (!seen[row, "torvex"]) { printf "%-17s torvex did not run\n", row; continue }
    for (j = 2; j <= ns; j++) {
      peer = S[j]
      if (dropped[row "/" peer]) { printf "%-17s %-8s dropped (timeout or failure)\n", row, peer; continue }
      if (!seen[row, peer]) continue
      n = 0; delete q; delete tt; delete tp
      for (r = 1; r <= nr; r++)
        if (((row, "torvex", r) in net) && ((row, peer, r) in net) && net[row, "torvex", r] >= RES && net[row, peer, r] >= RES) {
          n++; q[n] = net[row, "torvex", r] / net[row, peer, r]; tt[n] = net[row, "torvex", r]; tp[n] = net[row, peer, r]
        }
      if (!n) { printf "%-17s %-8s below the timer resolution\n", row, peer; continue }
      printf "%-18s %-8s %10.4f %10.4f %10.2f %10.2f %13s\n", row, peer, median(tt, n), median(tp, n), minof(q, n), median(q, n), threads(row, "torvex") "/" threads(row, peer)
    }
  }
  print ""
  printf "%-13s %-8s %12s %12s %12s\n", "startup CPU", "peer", "torvex s", "peer s", "ratio med"
  if (seen["startup", "torvex"])
    for (j = 2; j <= ns; j++) {
      peer = S[j]
      if (!seen["startup", peer] || dropped["startup/" peer]) continue
      n = 0; delete q; delete ct; delete cp
      for (r = 1; r <= nr; r++)
        if ((("startup", "torvex", r) in cpu) && (("startup", peer, r) in cpu) && cpu["startup", "torvex", r] != "-" && cpu["startup", peer, r] > 0) {
          n++; ct[n] = cpu["startup", "torvex", r]; cp[n] = cpu["startup", peer, r]; q[n] = ct[n] / cp[n]
        }
      if (n) printf "%-13s %-8s %12.3f %12.3f %12.2f\n", "startup", peer, median(ct, n), median(cp, n), median(q, n)
    }
  print ""
  printf "%-13s %-8s %12s %12s %12s %12s\n", "peak memory", "peer", "torvex MiB", "peer MiB", "ratio min", "ratio med"
  nm = split(memrows, M, " ")
  for (i = 1; i <= nm; i++) {
    row = M[i]
    if (!seen[row, "torvex"]) continue
    for (j = 2; j <= ns; j++) {
      peer = S[j]
      if (!seen[row, peer] || dropped[row "/" peer]) continue
      n = 0; delete q; delete mt; delete mp
      for (r = 1; r <= nr; r++)
        if (((row, "torvex", r) in rss) && ((row, peer, r) in rss) && rss[row, "torvex", r] != "-" && rss[row, peer, r] != "-") {
          n++; mt[n] = rss[row, "torvex", r] / 1024; mp[n] = rss[row, peer, r] / 1024; q[n] = mt[n] / mp[n]
        }
      if (!n) continue
      printf "%-13s %-8s %12.1f %12.1f %12.2f %12.2f\n", row, peer, median(mt, n), median(mp, n), minof(q, n), median(q, n)
    }
  }
}' "$WORK/checks" "$WORK/results"
echo "(seconds of one operation as each program timed it, medians over $ROUNDS rounds; ratio = torvex / peer
 per round, rounds with a time below 1 ms left out; startup is the whole run of an empty program; start-up
 CPU is perf's task clock where perf is usable, else user + system seconds; threads t/p: the measured
 CPU time over wall time of torvex's / the peer's runs, set-up included, medians over the rounds)"
echo
# Checksums of the first round: each peer's against torvex's (relative difference up to 1e-6).
awk '
{ c[$1, $2] = $3; if (!($1 in known)) { known[$1] = 1; order[++n] = $1 } peers[$1] = peers[$1] " " $2 }
END {
  printf "%-16s %-8s %24s %24s  %s\n", "checksum", "peer", "torvex", "peer", "agree"
  for (i = 1; i <= n; i++) {
    row = order[i]; t = c[row, "torvex"]
    m = split(peers[row], P, " ")
    for (j = 1; j <= m; j++) {
      if (P[j] == "torvex") continue
      p = c[row, P[j]]
      if (t == "-" || p == "-") { verdict = "not printed" }
      else { d = t - p; if (d < 0) d = -d; s = (t < 0 ? -t : t); if ((p < 0 ? -p : p) > s) s = (p < 0 ? -p : p)
             verdict = (d <= 1e-6 * s) ? "yes" : "NO" }
      printf "%-16s %-8s %24s %24s  %s\n", row, P[j], t, p, verdict
    }
  }
}' "$WORK/checks"
