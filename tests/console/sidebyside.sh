# Sourced by the console's shell tests: side_by_side <function> <row>... runs the function on every
# row at once, each in a shell of its own (a failure ends only that shell), and fails (exits 1)
# when any of them failed.
side_by_side() {
  local f=$1 pids=() pid failed=0
  shift
  for row; do
    "$f" "$row" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ $failed -eq 0 ] || exit 1
}
