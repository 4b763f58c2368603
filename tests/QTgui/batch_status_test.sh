#!/usr/bin/env bash
# One program ends torvex -x and orvex -b (offscreen) with one status and says the same: a
# dataloop that cannot open its data set, or that the file ends inside (with the translator on),
# fails both; the program's own errorlog before end fails both; the loader's warning about R's row
# names fails neither. A log that cannot be opened leaves standard output to the program's output.
# Usage: batch_status_test.sh <torvex> <orvex> <home folder>
set -u
TORVEX=$(realpath -m "$1")
ORVEX=$(realpath -m "$2")
HOME_DIR=$(realpath -m "$3")/
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset ORVEXHOME25 ORVEX25_CFG DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # orvex -b goes offscreen
export TEMP=$WORK/tmp TMPDIR=$WORK/tmp XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$(realpath "$0")")/../console/sidebyside.sh"

# name @ options before -b @ program (\n for line ends) @ status @ what standard error says ("" nothing asked)
# @ standard output, whole ("" not asked)
CASES=(
  "dataloop no source@-T@dataloop nosuch out1;\n  make z = 1;\nendata;\nprint \"after\";@15@ERROR: Unable to open source data set nosuch@"
  "dataloop no endata@-T@print \"start\";\ndataloop in1 out1;\n  make z = 1;\n  x = z + 1;\nprint \"end\";@3@dataloop without endata@"
  "errorlog then end@@print \"a\";\nerrorlog \"bad thing\";\nend;@15@bad thing@"
  "loader warning@@x = loadd(\"rn.csv\");\nprint sumc(x);@0@(row names) and is named X1@"
  "log not opened@-l /nonexist/d/log@print \"good\";@0@@good"
  "log a folder@-l logdir@print \"good\";@0@@good"
)

run_case() {
  local name flags prog want said stdout dir program status out err
  IFS='@' read -r name flags prog want said stdout <<<"$1"
  dir=$WORK/${name// /-}
  mkdir -p "$dir/logdir" && cd "$dir" || exit 1
  printf "$prog\n" >p.ovs
  printf '"a","b"\n"1",2,3\n"2",4,5\n' >rn.csv # R's write.csv: the header has no name over the row names
  read -r -a opts <<<"$flags"
  for program in torvex orvex; do
    if [ "$program" = torvex ]; then
      "$TORVEX" -nb -nj -x "${opts[@]}" -b p.ovs </dev/null >"$program.out" 2>"$program.err"
    else
      ORVEXHOME25=$HOME_DIR timeout 120 "$ORVEX" "${opts[@]}" -b p.ovs </dev/null >"$program.out" 2>"$program.err"
    fi
    status=$?
    out=$(cat "$program.out")
    err=$(cat "$program.err")
    [ "$status" -eq "$want" ] || { echo "FAIL [$name]: $program ended with $status, not $want: $out $err"; exit 1; }
    [ -z "$said" ] || [[ "$err" == *"$said"* ]] || { echo "FAIL [$name]: $program did not say \"$said\": $err"; exit 1; }
    [ -z "$stdout" ] || [ "$out" = "$stdout" ] || { echo "FAIL [$name]: $program wrote \"$out\" to standard output"; exit 1; }
  done
  # the translator's refusal runs nothing
  [ "$want" -ne 3 ] || ! grep -q start torvex.out orvex.out || { echo "FAIL [$name]: a refused translation ran"; exit 1; }
}
side_by_side run_case "${CASES[@]}"
echo "all cases passed"
