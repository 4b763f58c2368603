#!/usr/bin/env bash
# The line that costs most is reported as costing most: two loops with one heavy line, a scalar
# loop whose second line takes ln, sqrt, exp, sin, cos and atan between three cheap ones, and a
# GARCH(1,1) likelihood whose variance line is the dear one. The heavy line's share of a loop's
# cost comes from plain runs by torvex with and without it (net of start-up); its share in the
# profile is its time over the time of the loop's lines, in the summed form and in the trace
# (ORVEX_PROFILE_TRACE=1), as orvexprof -l reports them. Prints both shares per program and form,
# the median over the rounds; goal: the profile's share within 15 points of the plain runs', also
# on a loaded machine (run it beside a load of 50). Exits 1 when a form misses the goal. Not run
# by the tests.
# Usage: bench/profile/hotline.sh [build folder]    ROUNDS=5 rounds
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.."
BUILD=$(realpath -m "${1:-build}")
ROUNDS=${ROUNDS:-5}
. "$HERE/runs.sh"

# program @ its loop's lines (first-last) @ the heavy line @ the heavy line's text, which the run
# without it leaves out
cat > scalar.ovs <<'PROGRAM'
s = 0;
for i (1, 400000, 1);
    a = i;
    b = ln(i) + sqrt(i) + exp(i / 400000) + sin(i) + cos(i) + atan(i);
    c = i;
endfor;
PROGRAM
cat > garch.ovs <<'PROGRAM'
proc (1) = garchll(e, w, a, b);
    local t, h, ll, n;
    n = rows(e);
    h = w / (1 - a - b);
    ll = 0;
    for t (2, n, 1);
        h = w + a * e[t-1]^2 + b * h;
        ll = ll - 0.5 * (ln(2 * pi) + ln(h) + e[t]^2 / h);
    endfor;
    retp(ll);
endp;
rndseed 7;
e = rndn(300000, 1);
ll = garchll(e, 0.1, 0.1, 0.8);
PROGRAM
PROGRAMS=(
  "scalar@2-6@4@    b = ln(i) + sqrt(i) + exp(i / 400000) + sin(i) + cos(i) + atan(i);"
  "garch@6-9@8@        ll = ll - 0.5 * (ln(2 * pi) + ln(h) + e[t]^2 / h);"
)
failed=0
for row in "${PROGRAMS[@]}"; do
  IFS='@' read -r prog lines heavy text <<<"$row"
  grep -vxF "$text" "$prog.ovs" > "${prog}_without.ovs"
  # The heavy line's share of the run net of start-up (the loop is nearly all of it).
  start=$(best "$TORVEX" -nb -nj -b empty.ovs)
  with=$(best "$TORVEX" -nb -nj -b "$prog.ovs")
  without=$(best "$TORVEX" -nb -nj -b "${prog}_without.ovs")
  plainShare=$(echo "100 * ($with - $without) / ($with - $start)" | bc -l)
  for form in summed trace; do
    env=X=0; [ $form = trace ] && env=ORVEX_PROFILE_TRACE=1
    shares=""
    for _ in $(seq "$ROUNDS"); do
      rm -f orvexprof_*.oxp
      env "$env" "$PROFCOLLECT" -nb -nj -b "$prog.ovs" >/dev/null 2>&1
      shares+="$("$ORVEXPROF" -l -h orvexprof_0001.oxp | awk -v first="${lines%-*}" -v last="${lines#*-}" -v heavy="$heavy" '
        $3 >= first && $3 <= last { all += $1; if ($3 == heavy) dear = $1 }
        END { print (all > 0 ? 100 * dear / all : 0) }') "
    done
    share=$(printf '%s\n' $shares | median)
    verdict=met
    if [ "$(echo "d = $share - $plainShare; (d > 15 || d < -15)" | bc -l)" = 1 ]; then verdict=missed; failed=1; fi
    printf '%-7s %-7s heavy line %s: %.1f %% of the loop in plain runs, %.1f %% in the profile (goal: within 15 points, %s)\n' \
      "$prog" "$form" "$heavy" "$plainShare" "$share" "$verdict"
  done
done
exit $failed
