#!/usr/bin/env bash
# run.sh started from a folder outside the checkout: a program named relative to that folder is
# found there, and the files it writes by relative name land there, never in the checkout. The
# checkout is a copy of run.sh beside a stand-in build step and the built torvex.
# Usage: run_sh_test.sh SRC TORVEX
set -u
SRC=${1:?source tree}
TORVEX=${2:?torvex}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $1"; for f in "$WORK"/caller/out.txt "$WORK"/run.out "$WORK"/run.err; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done; exit 1; }

CHECKOUT=$WORK/checkout
mkdir -p "$CHECKOUT/scripts" "$CHECKOUT/build/console" "$WORK/caller"
cp "$SRC/run.sh" "$CHECKOUT/run.sh"
printf '#!/bin/sh\necho build\n' >"$CHECKOUT/scripts/build.sh"
chmod +x "$CHECKOUT/scripts/build.sh"
ln -s "$TORVEX" "$CHECKOUT/build/console/torvex"
echo "a file of the tree" >"$CHECKOUT/out.txt"
printf 'output file = out.txt reset;\nprint "written by prog";\noutput off;\nprint "prog ran";\n' >"$WORK/caller/prog.ovs"
unset ORVEXHOME25 ORVEX_BUILD_DIR
export TMPDIR=$WORK TEMP=$WORK

for name in prog.ovs "$WORK/caller/prog.ovs"; do
  rm -f "$WORK/caller/out.txt"
  (cd "$WORK/caller" && "$CHECKOUT/run.sh" -nb -b "$name" >"$WORK/run.out" 2>"$WORK/run.err" </dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "$name: run.sh exited $status"
  grep -qx "prog ran" "$WORK/run.out" || fail "$name: the program did not run"
  grep -qF "written by prog" "$WORK/caller/out.txt" || fail "$name: out.txt is not in the caller's folder"
  [ "$(cat "$CHECKOUT/out.txt")" = "a file of the tree" ] || fail "$name: the checkout's out.txt was written"
done
echo "ok"
