#!/usr/bin/env bash
# Runs one language program through torvex in batch mode and compares its standard output with
# the expected output byte for byte, the run folder left out of file names; where a *.err file
# stands beside it, standard error must equal that too, with the program's folder and the run
# folder left out of file names. The program runs in a fresh folder under TEMP, so files it
# writes by relative names never land beside it. A *.flags file beside the program holds
# options that go before -b (such as -T for the dataloop translator).
# Usage: run_lang_test.sh <torvex> <program.ovs>
set -u
TORVEX=$(realpath -m "$1")
PROGRAM=$2
EXPECTED=${PROGRAM%.ovs}.out
EXPECTED_ERR=${PROGRAM%.ovs}.err
FLAGS=()
if [ -f "${PROGRAM%.ovs}.flags" ]; then read -r -a FLAGS <"${PROGRAM%.ovs}.flags"; fi
[ -f "$EXPECTED" ] || { echo "missing expected output $EXPECTED"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset ORVEXHOME25 ORVEX25_CFG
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
mkdir "$WORK/run" && cd "$WORK/run" || exit 1
# Fixture files beside the programs (data/) are read by relative names: a copy goes along.
if [ -d "$PROGDIR/data" ]; then cp -R "$PROGDIR/data" "$WORK/run/data" || exit 1; fi
"$TORVEX" -nb -nj "${FLAGS[@]}" -b "$PROGRAM" >"$WORK/out" 2>"$WORK/err" </dev/null
status=$?
if [ "$status" -ne 0 ]; then
  echo "torvex exited $status"; cat "$WORK/err"; exit 1
fi
# The run folder is left out of what the program prints, as it is of the error output.
sed -e "s|$WORK/run/||g" "$WORK/out" >"$WORK/out.rel"
if ! cmp -s "$WORK/out.rel" "$EXPECTED"; then
  diff "$EXPECTED" "$WORK/out.rel"; cat "$WORK/err"; exit 1
fi
if [ -f "$EXPECTED_ERR" ]; then
  # Traceback lines inside the home folder's library sources are left out: they follow its lines.
  HOMEDIR=$(dirname "${ORVEX_LANG_HOME_CFG:-/nonexistent/x}")
  sed -e "\|$HOMEDIR/|d" -e "s|$PROGDIR/||g" -e "s|$WORK/run/||g" "$WORK/err" >"$WORK/err.rel"
  if ! cmp -s "$WORK/err.rel" "$EXPECTED_ERR"; then
    diff "$EXPECTED_ERR" "$WORK/err.rel"; exit 1
  fi
fi
