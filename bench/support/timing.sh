# Timing helpers that the benchmark scripts source: the clock, and the minimum over $ROUNDS runs
# of the seconds a command takes (its output discarded). Not a benchmark of its own.
now() { date +%s.%N; }
best() {
  local min=""
  for _ in $(seq "$ROUNDS"); do
    local t0 t1 d
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$min" ] || [ "$(echo "$d < $min" | bc -l)" = 1 ]; then min=$d; fi
  done
  echo "$min"
}
