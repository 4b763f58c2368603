#!/usr/bin/env bash
# Runs one language program through torvex in batch mode with exit codes (-x) and compares its
# standard output with the expected output byte for byte, the run folder left out of file names;
# standard error must equal the *.err beside it (empty where there is none), with the program's
# folder, the run folder and traceback lines inside the home folder's library sources left out;
# the exit status must equal the number in the *.status beside it (0 where there is none). The
# program runs in a fresh folder under TEMP, so files it writes by relative names never land
# beside it. A *.flags file beside the program holds options that go before -b (such as -T for
# the dataloop translator), a *.env file NAME=value lines for its environment.
# Usage: run_lang_test.sh <torvex> <program.ovs>
set -u
TORVEX=$(realpath -m "$1")
PROGRAM=$2
EXPECTED=${PROGRAM%.ovs}.out
EXPECTED_ERR=${PROGRAM%.ovs}.err
EXPECTED_STATUS=${PROGRAM%.ovs}.status
FLAGS=()
if [ -f "${PROGRAM%.ovs}.flags" ]; then read -r -a FLAGS <"${PROGRAM%.ovs}.flags"; fi
# A *.env file beside the program holds NAME=value lines it runs with (the test build's settings
# that bring the stepped and detached paths to small orders).
if [ -f "${PROGRAM%.ovs}.env" ]; then
  while IFS= read -r setting; do [ -n "$setting" ] && export "${setting?}"; done <"${PROGRAM%.ovs}.env"
fi
[ -f "$EXPECTED" ] || { echo "missing expected output $EXPECTED"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset ORVEXHOME25 ORVEX25_CFG
# Graphs are drawn offscreen: a test never opens a window, whatever display the shell has.
export QT_QPA_PLATFORM=offscreen
export TEMP=$WORK TMPDIR=$WORK
# The home's configuration with the test library's folder as the foreign-library path.
if [ -n "${ORVEX_LANG_DLIB_DIR:-}" ] && [ -f "${ORVEX_LANG_HOME_CFG:-}" ]; then
  mkdir "$WORK/cfg"
  sed "s|^dlib_path *=.*|dlib_path = $ORVEX_LANG_DLIB_DIR|" "$ORVEX_LANG_HOME_CFG" >"$WORK/cfg/orvex.cfg"
  export ORVEX25_CFG=$WORK/cfg
fi
PROGDIR=$(cd "$(dirname "$PROGRAM")" && pwd)
PROGRAM=$PROGDIR/$(basename "$PROGRAM")
EXPECTED=$PROGDIR/$(basename "$EXPECTED")
EXPECTED_ERR=$PROGDIR/$(basename "$EXPECTED_ERR")
want_status=0
if [ -f "$EXPECTED_STATUS" ]; then want_status=$(tr -d ' \n' <"$EXPECTED_STATUS"); fi
mkdir "$WORK/run" && cd "$WORK/run" || exit 1
# Fixture files beside the programs (data/) are read by relative names: a copy goes along.
if [ -d "$PROGDIR/data" ]; then cp -R "$PROGDIR/data" "$WORK/run/data" || exit 1; fi
"$TORVEX" -nb -nj -x "${FLAGS[@]}" -b "$PROGRAM" >"$WORK/out" 2>"$WORK/err" </dev/null
status=$?
# The run folder is left out of what the program prints, as it is of the error output.
sed -e "s|$WORK/run/||g" "$WORK/out" >"$WORK/out.rel"
# Traceback lines inside the home folder's library sources are left out: they follow its lines.
HOMEDIR=$(dirname "${ORVEX_LANG_HOME_CFG:-/nonexistent/x}")
sed -e "\|$HOMEDIR/|d" -e "s|$PROGDIR/||g" -e "s|$WORK/run/||g" "$WORK/err" >"$WORK/err.rel"
failed=0
if [ "$status" != "$want_status" ]; then
  echo "torvex exited $status, expected $want_status"; failed=1
fi
# ORVEX_LANG_TRIM_BLANKS=1 leaves blanks at line ends out of the comparison (the help examples,
# whose expected outputs sit in text files that editors trim).
if [ "${ORVEX_LANG_TRIM_BLANKS:-}" = 1 ]; then
  sed -e 's/[ \t]*$//' "$WORK/out.rel" >"$WORK/out.trim" && mv "$WORK/out.trim" "$WORK/out.rel"
  sed -e 's/[ \t]*$//' "$EXPECTED" >"$WORK/expected.trim" && EXPECTED=$WORK/expected.trim
fi
# ORVEX_LANG_KEEP_OUT names a file that keeps this output (the help examples' --fill).
if [ -n "${ORVEX_LANG_KEEP_OUT:-}" ]; then cp "$WORK/out.rel" "$ORVEX_LANG_KEEP_OUT"; fi
if ! cmp -s "$WORK/out.rel" "$EXPECTED"; then
  echo "standard output differs:"; diff "$EXPECTED" "$WORK/out.rel"; failed=1
fi
if [ -f "$EXPECTED_ERR" ]; then
  cmp -s "$WORK/err.rel" "$EXPECTED_ERR" || { echo "standard error differs:"; diff "$EXPECTED_ERR" "$WORK/err.rel"; failed=1; }
elif [ -s "$WORK/err.rel" ]; then
  echo "unexpected standard error:"; cat "$WORK/err.rel"; failed=1
fi
exit $failed
