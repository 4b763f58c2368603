#!/usr/bin/env bash
# The profiler's cost on a realistic program: a region of least-squares fits in a loop (a
# procedure calling two others, an inner loop of small statements) run plain by torvex and
# profiled by profcollect, net of start-up. Prints the minimum over the rounds of each time, the
# slow-down, the region's total as orvexprof reports it against the plain time, and the profile's
# size per second of plain run time. Goals: at most 3 times the plain run, the reported total
# within 20 % of the plain time, at most 50 MB of profile per second. Not run by the tests.
# Usage: bench/profile/profile.sh [build folder]    ROUNDS=5 rounds; REPS=60000 fits
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
BUILD=$(realpath -m "${1:-build}")
ROUNDS=${ROUNDS:-5}
REPS=${REPS:-60000}
. "$HERE/runs.sh"

cat > fits.ovs <<PROGRAM
proc (1) = olsfit(y, x);
    local b;
    b = invpd(x'x)*(x'y);
    retp(b);
endp;

proc (1) = resid(y, x, b);
    local e;
    e = y - x*b;
    retp(e'e);
endp;

proc (1) = outer(n, reps);
    local i, j, x, y, b, s, acc;
    acc = 0;
    for i (1, reps, 1);
        x = ones(n, 1) ~ seqa(1, 1, n) / n;
        y = 1 + 2 * x[., 2];
        b = olsfit(y, x);
        s = resid(y, x, b);
        for j (1, 20, 1);
            acc = acc + j * s;
            if acc > 1e300;
                acc = 0;
            endif;
        endfor;
    endfor;
    retp(acc);
endp;

r = outer(50, $REPS);
PROGRAM

plain=$(echo "$(best "$TORVEX" -nb -nj -b fits.ovs) - $(best "$TORVEX" -nb -nj -b empty.ovs)" | bc -l)
profiled fits.ovs outer X=0
prof=$(echo "$profTotal - $(best "$PROFCOLLECT" -nb -nj -b empty.ovs)" | bc -l)
printf 'region: %d fits of 50 rows, each with 2 calls and an inner loop of 20 passes\n' "$REPS"
printf 'plain %.3f s, profiled %.3f s, slow-down %.2f (goal <= 3)\n' "$plain" "$prof" "$(echo "$prof / $plain" | bc -l)"
printf 'reported total of outer %.3f s, %.2f of the plain time (goal 0.80-1.20)\n' "$reported" \
  "$(echo "$reported / $plain" | bc -l)"
printf 'profile %.1f MB, %.1f MB per second of plain run time (goal <= 50)\n' "$(echo "$bytes / 1000000" | bc -l)" \
  "$(echo "$bytes / 1000000 / $plain" | bc -l)"
