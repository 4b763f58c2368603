#!/usr/bin/env bash
# The profiler's cost where procedure calls dominate: fib(25) and 3 million calls of a one-line
# procedure; a scalar loop of three lines in a procedure; and a threadfor of 8 tasks each running
# a loop in a procedure. Each round runs a program plain by torvex and then profiled by
# profcollect (the summed profile, and the trace under ORVEX_PROFILE_TRACE=1), each profiled run
# beside a plain run of its own, so that a machine whose speed drifts compares like with like;
# net of start-up. Prints the least plain and profiled times, the median over the rounds of the
# slow-down and of the run's total as orvexprof reports it against its plain run, and the
# profile's size; beside it, where python3 is installed, the procedure-heavy program under
# CPython's cProfile. Goals: the procedure-heavy program within 2 times its plain run, its
# reported total within 20 % of the plain time; the thread loop within 2 times. Not run by the tests.
# Usage: bench/profile/calls.sh [build folder]    ROUNDS=5 rounds
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
BUILD=$(realpath -m "${1:-build}")
ROUNDS=${ROUNDS:-5}
. "$HERE/runs.sh"

cat > calls.ovs <<'PROGRAM'
proc (1) = fib(n);
    if n < 2;
        retp(n);
    endif;
    retp(fib(n-1) + fib(n-2));
endp;

proc (1) = addone(x);
    retp(x + 1);
endp;

f = fib(25);
s = 0;
for i (1, 3000000, 1);
    s = addone(s);
endfor;
PROGRAM
cat > loop.ovs <<'PROGRAM'
proc (1) = work(n);
    local i, s, a, b;
    s = 0;
    for i (1, n, 1);
        a = i * 2;
        b = a + 1;
        s = s + a * b;
    endfor;
    retp(s);
endp;

r = work(3000000);
PROGRAM
cat > threads.ovs <<'PROGRAM'
proc (1) = work(k);
    local i, s;
    s = 0;
    for i (1, 2000000, 1);
        s = s + k * i;
    endfor;
    retp(s);
endp;

r = zeros(8, 1);
threadfor t (1, 8, 1);
    r[t] = work(t);
threadendfor;
PROGRAM
cat > calls.py <<'PROGRAM'
import cProfile, pstats, sys, time
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)
def addone(x):
    return x + 1
def main():
    f = fib(25)
    s = 0
    for i in range(3000000):
        s = addone(s)
if sys.argv[1] == "plain":
    t0 = time.perf_counter(); main(); print(time.perf_counter() - t0)
else:
    p = cProfile.Profile(); t0 = time.perf_counter(); p.runcall(main); t = time.perf_counter() - t0
    p.dump_stats("calls.prof")
    print(t, pstats.Stats("calls.prof").total_tt)
PROGRAM

startPlain=$(best "$TORVEX" -nb -nj -b empty.ovs)
startProf=$(best "$PROFCOLLECT" -nb -nj -b empty.ovs)
least() { sort -g | head -n 1; }
timed() { local t0 t1; t0=$(now); "$@" >/dev/null 2>&1; t1=$(now); echo "$t1 - $t0" | bc -l; }
for prog in calls loop threads; do
  for form in summed trace; do
    env=X=0; [ $form = trace ] && env=ORVEX_PROFILE_TRACE=1
    plains="" profs="" slow="" ratios=""
    for _ in $(seq "$ROUNDS"); do
      plain=$(echo "$(timed "$TORVEX" -nb -nj -b $prog.ovs) - $startPlain" | bc -l)
      rm -f orvexprof_*.oxp
      prof=$(echo "$(timed env "$env" "$PROFCOLLECT" -nb -nj -b $prog.ovs) - $startProf" | bc -l)
      bytes=$(stat -c %s orvexprof_0001.oxp)
      reported=$("$ORVEXPROF" -p -h orvexprof_0001.oxp | awk '$4 == "(main)" { print $2 }')
      plains+="$plain " profs+="$prof "
      slow+="$(echo "$prof / $plain" | bc -l) " ratios+="$(echo "$reported / $plain" | bc -l) "
    done
    printf '%-8s %-7s plain %.3f s, profiled %.3f s, slow-down %.2f (goal <= 2), profile %d bytes, reported total %.2f of plain\n' \
      "$prog" "$form" "$(printf '%s\n' $plains | least)" "$(printf '%s\n' $profs | least)" \
      "$(printf '%s\n' $slow | median)" "$bytes" "$(printf '%s\n' $ratios | median)"
  done
done
if command -v python3 >/dev/null; then
  pyPlain="" pyProf="" pyTotal=""
  for _ in $(seq "$ROUNDS"); do
    p=$(python3 calls.py plain); read -r q tt < <(python3 calls.py profiled)
    if [ -z "$pyPlain" ] || [ "$(echo "$p < $pyPlain" | bc -l)" = 1 ]; then pyPlain=$p; fi
    if [ -z "$pyProf" ] || [ "$(echo "$q < $pyProf" | bc -l)" = 1 ]; then pyProf=$q; pyTotal=$tt; fi
  done
  printf 'cProfile calls  plain %.3f s, profiled %.3f s, slow-down %.2f, profile %d bytes, reported total %.3f s (%.2f of plain)\n' \
    "$pyPlain" "$pyProf" "$(echo "$pyProf / $pyPlain" | bc -l)" "$(stat -c %s calls.prof)" "$pyTotal" \
    "$(echo "$pyTotal / $pyPlain" | bc -l)"
fi
