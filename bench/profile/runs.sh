# What the profiler benchmarks share, sourced after `cd` to the source tree with BUILD and ROUNDS
# set: the three programs (checked), a scratch folder as the current one (gone at exit), the
# timing helpers, median() and profiled(). Not a benchmark of its own.
TORVEX=$BUILD/console/torvex PROFCOLLECT=$BUILD/console/profcollect ORVEXPROF=$BUILD/tools/orvexprof/orvexprof
for p in "$TORVEX" "$PROFCOLLECT" "$ORVEXPROF"; do [ -x "$p" ] || { echo "no $p (build first)"; exit 1; }; done
. "$(dirname "${BASH_SOURCE[0]}")/../support/timing.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP=$WORK TMPDIR=$WORK
cd "$WORK"
echo "" > empty.ovs

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The profiled rounds of program $1 with the environment setting $3 (NAME=VALUE): the fastest
# one's time in profTotal, its profile's size in bytes and the total orvexprof reports for
# procedure $2 in reported.
profiled() {
  local min="" t0 t1 d
  for _ in $(seq "$ROUNDS"); do
    rm -f orvexprof_*.oxp
    t0=$(now); env "$3" "$PROFCOLLECT" -nb -nj -b "$1" >/dev/null 2>&1; t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$min" ] || [ "$(echo "$d < $min" | bc -l)" = 1 ]; then
      min=$d
      bytes=$(stat -c %s orvexprof_0001.oxp)
      reported=$("$ORVEXPROF" -p -h orvexprof_0001.oxp | awk -v p="$2" '$4 == p { print $2 }')
    fi
  done
  profTotal=$min
}
