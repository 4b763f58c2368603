#!/usr/bin/env bash
# Stop latency of long linear-algebra built-ins as a user meets it: torvex runs a statement on data
# it made first, gets SIGINT (Ctrl+C) at a point of the statement's own time, and the seconds from
# the signal to the stop's message are printed (to torvex's exit too where that is later: the
# process waits at its exit for a math-kit call that a stop left running), with the statement's
# time when not stopped.
# Usage: bench/linalg/stop_latency.sh [build/console/torvex [pattern]]: with a pattern (grep -E), the
# cases whose names match it only.
set -u
TORVEX=$(realpath "${1:-build/console/torvex}")
PATTERN=${2:-}
. "$(dirname "$0")/../support/timing.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

# A tridiagonal sparse matrix of order 10^6, diagonally dominant, and a right-hand side (columns
# stacked as transposed rows: | separates the fields of a case).
TRIDIAGONAL="declare sparse matrix s; n = 1000000; i = seqa(1, 1, n); b = ones(n, 1);"
TRIDIAGONAL+=" s = spcreate(n, n, (4 * b' ~ -b[2:n]' ~ -b[2:n]')', (i' ~ i[1:n-1]' ~ i[2:n]')', (i' ~ i[2:n]' ~ i[1:n-1]')');"

# name | setup | statement (no | inside a field: write a column as a transposed row)
CASES=(
  "inv 3000|rndseed 1; a = rndu(3000, 3000) + 3000 * eye(3000);|r = inv(a);"
  "inv 5000|rndseed 1; a = rndu(5000, 5000) + 5000 * eye(5000);|r = inv(a);"
  "olsqr 2e6 x 50|rndseed 1; x = rndn(2000000, 50); y = rndn(2000000, 1);|r = olsqr(y, x);"
  "olsqr2 2e6 x 50|rndseed 1; x = rndn(2000000, 50); y = rndn(2000000, 1);|{ b, e, f } = olsqr2(y, x);"
  "/ 3000|rndseed 1; a = rndu(3000, 3000) + 3000 * eye(3000); b = rndn(3000, 1);|r = b / a;"
  "eighv 2000|rndseed 1; a = rndn(2000, 2000); a = a + a';|{ r, v } = eighv(a);"
  "/ 5000|rndseed 1; a = rndu(5000, 5000) + 5000 * eye(5000); b = rndn(5000, 1);|r = b / a;"
  "invpd 5000|rndseed 1; a = rndu(5000, 5000); a = a'a + eye(5000);|r = invpd(a);"
  "ldl 4000|rndseed 1; a = rndn(4000, 4000); a = a + a';|{ r, d } = ldl(a);"
  "chol complex 3000|rndseed 1; a = rndu(3000, 3000); a = complex(a'a + 3000 * eye(3000), (a - a') / 2);|r = chol(a);"
  "svds 2000|rndseed 1; a = rndn(2000, 2000);|r = svds(a);"
  "svdusv 2000|rndseed 1; a = rndn(2000, 2000);|{ r, s, v } = svdusv(a);"
  "svdcusv 2000|rndseed 1; a = rndn(2000, 2000);|{ r, s, v } = svdcusv(a);"
  "eig 2000|rndseed 1; a = rndn(2000, 2000);|r = eig(a);"
  "eigv 2000|rndseed 1; a = rndn(2000, 2000);|{ r, v } = eigv(a);"
  "schur 2000|rndseed 1; a = rndn(2000, 2000);|{ r, z } = schur(a);"
  "hess 3000|rndseed 1; a = rndn(3000, 3000);|{ r, z } = hess(a);"
  "lapgeighv 2000|rndseed 1; a = rndn(2000, 2000); a = a + a'; b = rndn(2000, 2000); b = b'b + 2000 * eye(2000);|{ r, v } = lapgeighv(a, b);"
  "lapgschur 2000|rndseed 1; a = rndn(2000, 2000); b = rndn(2000, 2000);|{ r, t, q, z } = lapgschur(a, b);"
  "qz 1000|rndseed 1; a = rndn(1000, 1000); b = rndn(1000, 1000);|{ r, t, q, z } = qz(a, b);"
  "lapgeigv 1500|rndseed 1; a = rndn(1500, 1500); b = rndn(1500, 1500);|{ r, b, vl, vr } = lapgeigv(a, b);"
  "svdsol 2000|rndseed 1; a = rndn(2000, 2000); y = rndn(2000, 1);|r = svdsol(y, a);"
  "lapsvdcusv complex 1000|rndseed 1; a = complex(rndn(1000, 1000), rndn(1000, 1000));|{ r, s, v } = lapsvdcusv(a);"
  "schur complex 1000|rndseed 1; a = complex(rndn(1000, 1000), rndn(1000, 1000));|{ r, z } = schur(a);"
  "hess complex 1500|rndseed 1; a = complex(rndn(1500, 1500), rndn(1500, 1500));|{ r, z } = hess(a);"
  "lapgeighv complex 1000|rndseed 1; a = complex(rndn(1000, 1000), rndn(1000, 1000)); b = a'a + 1000 * eye(1000); a = a + a';|{ r, v } = lapgeighv(a, b);"
  "/ complex 1500|rndseed 1; a = complex(rndn(1500, 1500), rndn(1500, 1500)); y = complex(rndn(1500, 1), 0);|r = y / a;"
  # Long built-ins beyond the linear algebra: loops over data, iterations, waits.
  "spconjgradsol 1e6|$TRIDIAGONAL|r = spconjgradsol(s, b, 1e-300, 3000);"
  "spsol 1e6|$TRIDIAGONAL|r = spsol(b, s);"
  # delaunay's hull tests every facet for each point it inserts (quadratic): 3x10^4 points take seconds.
  "delaunay 3e4|rndseed 1; x = rndu(30000, 1); y = rndu(30000, 1);|r = delaunay(x, y);"
  "outerjoin 3e6|rndseed 1; l = asdf(seqa(1, 1, 3000000) ~ rndu(3000000, 1)); k = asdf(seqa(3000000, -1, 3000000) ~ rndu(3000000, 1));|r = outerjoin(l, 1, k, 1, \"full\");"
  "a * a 9000|rndseed 1; a = rndu(9000, 9000);|r = a * a;"
  "ftocv 3e7 \$+|x = seqa(1, 1, 30000000);|r = \"x\" \$+ ftocv(x, 1, 0);"
  "conv 1e5|rndseed 1; x = rndu(100000, 1);|r = conv(x, x, 0, 0);"
  "sleep 10||r = sleep(10);"
  "counts 5e7|rndseed 1; x = rndu(50000000, 1); v = seqa(0.0001, 0.0001, 10000);|r = counts(x, v);"
  "americanbinomcall 6e4||r = americanbinomcall(100, (90 ~ 100 ~ 110)', 0.05, 0, 1, 0.2, 60000);"
  "__regex_replace 32 MB|t = \"ab\"; for i(1, 24, 1); t = t \$+ t; endfor;|r = __regex_replace(t, \"a\", \"x\");"
  "unique 4e7|rndseed 1; x = round(rndu(40000000, 1) * 1000);|r = unique(x, 1);"
  "unique strings 3e6|x = ntos(seqa(1, 1, 3000000));|r = unique(x);"
  "fft 2^25|rndseed 1; x = rndn(2^25, 1);|r = fft(x);"
  "rfft 8192^2|rndseed 1; x = rndn(8192, 8192);|r = rfft(x);"
  "sprintf 1e7 x 2|rndseed 1; x = rndu(10000000, 1); y = rndu(10000000, 1);|r = sprintf(\"%f,%g\", x, y);"
  "sortindmc 1e7 x 3|rndseed 1; x = round(rndu(10000000, 3) * 100);|r = sortindmc(x, 1|1|1);"
  "asdf strings 3e6|x = ntos(seqa(1, 1, 3000000));|r = asdf(x);"
  # an 8388607 x 50 set declared and never written (a small file): the reader sends 3.4 GB of fill
  # a set declaring 3e7 columns, never written: getnamef makes a default name for each
  "getnamef 3e7 columns|call deletefile(\"wide.h5\"); call h5create(\"wide.h5\", \"/x\", ((1/0) ~ 30000000)', \"double\", (1 ~ 1000)'); f = h5open(\"wide.h5\", \"/x\", \"read\");|r = getnamef(f);"
  "h5read 8388607 x 50|call deletefile(\"big.h5\"); call h5create(\"big.h5\", \"/x\", (8388607 ~ 50)', \"double\", (4096 ~ 50)');|r = h5read(\"big.h5\", \"/x\");"
)

# Seconds of a run of the setup and, when given, the statement; the marker file "go.fmt" appears
# when the setup is done. What torvex said is kept in "ran".
run() {
  rm -f go.fmt
  "$TORVEX" -nb -b -e "$1 go = 1; save go; $2" >ran 2>&1 </dev/null
}

# A case whose setup does not come to its marker is reported with torvex's last line and left.
failed=0
setup_failed() {
  echo "$1: setup failed: $(grep -v '^[[:space:]]*$' "$2" | tail -n 1)"
  failed=1
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in "${CASES[@]}"; do
  IFS='|' read -r name setup statement <<<"$c"
  if [ -n "$PATTERN" ] && ! grep -qE "$PATTERN" <<<"$name"; then continue; fi
  t0=$(now); run "$setup" ""; t1=$(now)
  if [ ! -e go.fmt ]; then setup_failed "$name" ran; continue; fi
  run "$setup" "" # warm
  t2=$(now); run "$setup" "$statement"; t3=$(now)
  whole=$(echo "($t3 - $t2) - ($t1 - $t0)" | bc -l)
  line="$name: statement $(printf %.2f "$whole") s; latency at"
  worst=0
  for f in 0.2 0.5 0.8; do
    rm -f go.fmt said
    "$TORVEX" -nb -b -e "$setup go = 1; save go; $statement" >said 2>&1 </dev/null &
    pid=$!
    while [ ! -e go.fmt ] && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    if [ ! -e go.fmt ]; then wait "$pid"; line=""; setup_failed "$name" said; break; fi
    sleep "$(echo "$whole * $f" | bc -l)"
    s=$(now)
    kill -INT "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null && ! grep -q "User interrupt" said; do sleep 0.005; done
    m=$(now)
    wait "$pid"
    e=$(now)
    l=$(echo "$m - $s" | bc -l)
    line+=" $f: $(printf %.3f "$l") s"
    if [ "$(echo "$e - $m > 0.05" | bc -l)" = 1 ]; then line+=" (exit $(printf %.3f "$(echo "$e - $s" | bc -l)") s)"; fi
    if [ "$(echo "$l > $worst" | bc -l)" = 1 ]; then worst=$l; fi
  done
  [ -n "$line" ] && echo "$line; worst $(printf %.3f "$worst") s"
done
exit "$failed"
