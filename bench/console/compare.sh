#!/usr/bin/env bash
# Side-by-side timings of torvex against GNU Octave and R on the same work: a scalar loop, a
# 2000x2000 matrix product, element-wise arithmetic on a 4000x4000 matrix and the start-up of an
# empty batch program. Prints each time (best of $RUNS) and the ratios torvex / other, both for
# the whole process and net of each program's own start-up. Not run by the tests.
# Usage: bench/console/compare.sh [path/to/torvex]
set -u
cd "$(dirname "$0")/../.."
TORVEX=${1:-build/console/torvex}
RUNS=${RUNS:-3}
[ -x "$TORVEX" ] || { echo "no torvex at $TORVEX (build first)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK

have() { command -v "$1" >/dev/null 2>&1; }

# best_time <command...>: the shortest wall time of $RUNS runs in seconds, or "fail".
best_time() {
  local best="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || { echo fail; return; }
    t1=$(date +%s.%N)
    t=$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.6f", a - b }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  awk -v t="$best" 'BEGIN { printf "%.3f\n", t }'
}

ratio() { # ratio a b: a / b, or "-" when either is missing
  case "$1$2" in *fail*|*-*) echo "-"; return ;; esac
  awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0.0005) print "-"; else printf "%.2f\n", a / b }'
}
net() { # net total startup
  case "$1$2" in *fail*|*-*) echo "-"; return ;; esac
  awk -v a="$1" -v b="$2" 'BEGIN { t = a - b; if (t < 0) t = 0; printf "%.3f\n", t }'
}

orvex() { printf '%s\n' "$1" > "$WORK/prog.ovs"; best_time "$TORVEX" -nb -nj -b -x "$WORK/prog.ovs"; }
octave_run() { have octave || { echo "-"; return; }; best_time octave --no-gui --norc -q --eval "$1"; }
r_run() { have Rscript || { echo "-"; return; }; best_time Rscript --vanilla -e "$1"; }

# torvex has no matrix constructors yet: its matrices are built by doubling concatenations and
# cut to size; the others make the same constant matrix directly.
BUILD2000='v = 0.5; for k(1,11,1); v = v~v; endfor; m = v; for k(1,11,1); m = m|m; endfor; x = m[1:2000,1:2000];'
BUILD4000='v = 0.5; for k(1,12,1); v = v~v; endfor; m = v; for k(1,12,1); m = m|m; endfor; x = m[1:4000,1:4000];'
declare -A O_SRC=(
  [startup]=''
  [scalar_loop]='s = 0; for i(1,10000000,1); s = s + i*0.5; endfor;'
  [matmul_2000]="$BUILD2000 y = x*x;"
  [elementwise_4000]="$BUILD4000 y = x .* x + x;"
)
declare -A M_SRC=(
  [startup]=''
  [scalar_loop]='s = 0; for i = 1:10000000; s = s + i*0.5; end'
  [matmul_2000]='x = 0.5*ones(2000); y = x*x;'
  [elementwise_4000]='x = 0.5*ones(4000); y = x .* x + x;'
)
declare -A R_SRC=(
  [startup]='invisible(0)'
  [scalar_loop]='f <- compiler::cmpfun(function() { s <- 0; for (i in 1:10000000) s <- s + i*0.5; s }); invisible(f())'
  [matmul_2000]='x <- matrix(0.5, 2000, 2000); y <- x %*% x'
  [elementwise_4000]='x <- matrix(0.5, 4000, 4000); y <- x * x + x'
)
TASKS=(startup scalar_loop matmul_2000 elementwise_4000)

declare -A T_O T_M T_R
for task in "${TASKS[@]}"; do
  T_O[$task]=$(orvex "${O_SRC[$task]}")
  T_M[$task]=$(octave_run "${M_SRC[$task]}")
  T_R[$task]=$(r_run "${R_SRC[$task]}")
done

printf '%-18s %9s %9s %9s %12s %12s %14s %14s\n' task torvex octave R "tv/octave" "tv/R" "net tv/octave" "net tv/R"
for task in "${TASKS[@]}"; do
  o=${T_O[$task]} m=${T_M[$task]} r=${T_R[$task]}
  if [ "$task" = startup ]; then no="-" nm="-" nr="-"; else
    no=$(net "$o" "${T_O[startup]}"); nm=$(net "$m" "${T_M[startup]}"); nr=$(net "$r" "${T_R[startup]}"); fi
  printf '%-18s %9s %9s %9s %12s %12s %14s %14s\n' "$task" "$o" "$m" "$r" "$(ratio "$o" "$m")" "$(ratio "$o" "$r")" \
    "$(ratio "$no" "$nm")" "$(ratio "$no" "$nr")"
done
echo "(seconds, best of $RUNS; a ratio below 1 means torvex is faster; fail: the program did not run)"
