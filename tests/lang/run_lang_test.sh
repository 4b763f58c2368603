#!/usr/bin/env bash
# Runs one language program through torvex in batch mode and compares its standard output with
# the expected output byte for byte. Usage: run_lang_test.sh <torvex> <program.ovs>
set -u
TORVEX=$1
PROGRAM=$2
EXPECTED=${PROGRAM%.ovs}.out
[ -f "$EXPECTED" ] || { echo "missing expected output $EXPECTED"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK
cd "$(dirname "$PROGRAM")"
"$TORVEX" -nb -nj -b "$PROGRAM" >"$WORK/out" 2>"$WORK/err" </dev/null
status=$?
if [ "$status" -ne 0 ]; then
  echo "torvex exited $status"; cat "$WORK/err"; exit 1
fi
if ! cmp -s "$WORK/out" "$EXPECTED"; then
  diff "$EXPECTED" "$WORK/out"; cat "$WORK/err"; exit 1
fi
