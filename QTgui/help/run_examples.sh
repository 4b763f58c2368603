#!/usr/bin/env bash
# Runs the examples of one help group file through torvex, each the way a language test runs
# (tests/lang/run_lang_test.sh: batch mode, a fresh folder under TEMP, standard output compared byte
# for byte, no standard error, exit status 0), and names each failing example by its page and line.
# With --fill, writes each example's actual output into its ```out block instead (check the diff);
# with --shard K/N, checks only the examples K, K+N, K+2N, ... of the group (K from 1), so that
# CTest can run a large group's examples side by side.
# Usage: run_examples.sh <helpgen> <torvex> <errortable.def> <group.md> [--fill | --shard K/N]
set -u
HELPGEN=$1 TORVEX=$2 ERRORS=$3 GROUP=$4 MODE=${5:-check}
SHARD=1 SHARDS=1
if [ "$MODE" = --shard ]; then
  SHARD=${6%/*} SHARDS=${6#*/} MODE=check
fi
export ORVEX_LANG_TRIM_BLANKS=1
RUNNER=$(cd "$(dirname "$0")/../../tests/lang" && pwd)/run_lang_test.sh
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$HELPGEN" examples --errors "$ERRORS" --file "$GROUP" --out "$WORK/examples" || exit 1
failed=0 count=0
index=0
for program in "$WORK"/examples/*.ovs; do
  [ -e "$program" ] || continue
  index=$((index + 1))
  [ $(((index - 1) % SHARDS + 1)) = "$SHARD" ] || continue
  name=$(basename "$program" .ovs)
  count=$((count + 1))
  if [ "$MODE" = --fill ]; then
    ORVEX_LANG_KEEP_OUT="$WORK/examples/$name.actual" "$RUNNER" "$TORVEX" "$program" >"$WORK/report" 2>&1
    status=$?
    # Only an output that ran cleanly is written; a program that fails is reported.
    if grep -q -e '^torvex exited' -e '^unexpected standard error' -e '^standard error differs' "$WORK/report"; then
      rm -f "$WORK/examples/$name.actual"
      echo "example $name ($(cat "$WORK/examples/$name.where" | tr -d '\n')) does not run cleanly:"
      grep -v '^standard output differs' "$WORK/report" | sed '/^[<>0-9-]/d'
      failed=$((failed + 1))
    fi
    : "$status"
  elif ! "$RUNNER" "$TORVEX" "$program" >"$WORK/report" 2>&1; then
    echo "example $name ($(tr -d '\n' <"$WORK/examples/$name.where")) failed:"
    cat "$WORK/report"
    failed=$((failed + 1))
  fi
done
if [ "$MODE" = --fill ]; then
  "$HELPGEN" fill --errors "$ERRORS" --file "$GROUP" --actual "$WORK/examples" || exit 1
fi
echo "$(basename "$GROUP") ($SHARD/$SHARDS): $count example(s), $failed failed"
[ "$failed" = 0 ]
