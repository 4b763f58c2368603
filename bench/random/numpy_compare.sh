#!/usr/bin/env bash
# 10^7 rndn and rndu against NumPy's default generator (PCG64) on this machine; prints the
# times and the ratios ours / NumPy's. Usage: numpy_compare.sh <build dir>
set -eu
BUILD=${1:-build}
ours=$("$BUILD/bench/random/bench_random" --benchmark_format=csv 2>/dev/null | grep -E '^"BM_' | \
  awk -F, '{gsub(/"/, "", $1); print $1, $3}')
theirs=$(/usr/bin/python3 - <<'PY'
import time, numpy as np
g = np.random.default_rng(42)
def best(f):
    t = 1e9
    for _ in range(5):
        s = time.perf_counter(); f(); t = min(t, time.perf_counter() - s)
    return t * 1e3
print("BM_rndn_1e7", best(lambda: g.standard_normal(10**7)))
print("BM_rndu_1e7", best(lambda: g.random(10**7)))
PY
)
join <(echo "$ours" | sort) <(echo "$theirs" | sort) | \
  awk '{printf "%-12s ours %8.2f ms  numpy %8.2f ms  ratio %.2f\n", $1, $2, $3, $2 / $3}'
