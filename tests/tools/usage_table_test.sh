#!/bin/bash
# Every program's --help, an option it does not know and a file that is not there: the exit
# status, the stream the text goes to and the text. Then tkfview converting without a display,
# and the failure reports of tkfview and profcollect naming the file and the system's reason.
# Arguments: NAME=PATH for asciiconv postsetup datdump orvexprof torvex profcollect pgd brg tkfview
# orvexpkg orvex, then TKF=a small picture file.
set -u
for a in "$@"; do declare "${a%%=*}=${a#*=}"; done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
# No screen and no platform chosen: what a script or an ssh session has.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM ORVEXHOME25 XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# A home of the test's own: what the programs keep there (tkfview its settings at exit) stays here.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
export XDG_RUNTIME_DIR="$WORK/runtime" TMPDIR="$WORK/tmp"
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
failures=0

# row STATUS STREAM TEXT PROGRAM ARGS...: STREAM (out or err) holds TEXT (any with ""); with "-"
# the status is only non-zero.
row() {
  local want=$1 stream=$2 text=$3
  shift 3
  timeout 60 "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null
  local got=$?
  if [ "$want" = "-" ]; then
    [ "$got" -ne 0 ] || { echo "FAIL '$*': exited 0, expected non-zero"; failures=$((failures + 1)); }
  elif [ "$got" -ne "$want" ]; then
    echo "FAIL '$*': exited $got, expected $want"; failures=$((failures + 1))
  fi
  [ -z "$text" ] || grep -qF -- "$text" "$WORK/$stream.txt" || {
    echo "FAIL '$*': standard $stream lacks '$text'"; sed 's/^/  out: /' "$WORK/out.txt"; sed 's/^/  err: /' "$WORK/err.txt"
    failures=$((failures + 1))
  }
}

row 0 out "Usage: asciiconv command_file [-noc]" "$asciiconv" --help
row 1 err "asciiconv: unknown option --bogus" "$asciiconv" --bogus
row 1 err "Usage: asciiconv command_file [-noc]" "$asciiconv" --bogus
row - out "Command file <$WORK/nosuch.cmd> not found" "$asciiconv" nosuch

row 0 out "Usage: postsetup" "$postsetup" --help
row 1 err "postsetup: unknown option --bogus" "$postsetup" --bogus
row 1 err "Usage: postsetup" "$postsetup" --bogus
# postsetup reads no file: a word is ignored.

row 0 out "Usage:  datdump file1 file2..." "$datdump" --help
row 1 err "datdump: unknown flag --bogus" "$datdump" --bogus
row 1 err "Usage:  datdump file1 file2..." "$datdump" --bogus
echo hi >here.txt
row 1 out "(nosuch)  not found" "$datdump" nosuch here.txt
row 1 out "(here.txt)" "$datdump" nosuch here.txt

row 0 out "Usage: orvexprof [flags] profile_data_file ..." "$orvexprof" --help
row 0 out "one or more of the following:" "$orvexprof" --help
row 1 err "Unknown flag: --bogus" "$orvexprof" --bogus
row 1 err "Usage: orvexprof [flags] profile_data_file ..." "$orvexprof" --bogus
row 1 err "Illegal argument: -sp z" "$orvexprof" -sp z x.oxp
row 1 err "Illegal argument: -sl e" "$orvexprof" -sl e x.oxp
row 1 err "orvexprof: cannot open nosuch.oxp: No such file or directory" "$orvexprof" nosuch.oxp

for console in torvex profcollect; do
  program=${!console}
  row 0 out "Command line syntax:" "$program" -nb --help
  row 1 err "$console: unknown option --bogus" "$program" -nb --bogus
  row 1 err "Command line syntax:" "$program" -nb --bogus
  # Without -x a batch run ends with 0 whatever happened (its usage says so).
  row 7 err "File not found 'nosuch.ovs'" "$program" -nb -x -b nosuch.ovs
done

row 0 out "Usage: pgd [level]" "$pgd" --help
row 1 err "pgd: unknown option --bogus" "$pgd" --bogus
row 1 err "Usage: pgd [level]" "$pgd" --bogus
row 1 err "pgd: unknown argument nosuch" "$pgd" nosuch

row 0 out "Usage: brg read_pipe write_pipe [level]" "$brg" --help
row 1 err "brg: unknown option --bogus" "$brg" --bogus
row 1 err "Usage: brg read_pipe write_pipe [level]" "$brg" --bogus
row 1 err "brg: missing pipe names" "$brg" nosuch
row - err "" "$brg" "$WORK/nosuch.in" "$WORK/nosuch.out"

row 0 out "Usage: tkfview [file.tkf] [options]" "$tkfview" --help
row 1 err "tkfview: unknown option --bogus" "$tkfview" --bogus
row 1 err "Usage: tkfview [file.tkf] [options]" "$tkfview" --bogus
row 1 err "tkfview: cannot open nosuch.tkf" "$tkfview" nosuch.tkf -c=8 -q

row 0 out "[install|remove|list|refresh|info] [name|zip]" "$orvexpkg" --help
row 1 err "[Critical] Unknown option 'bogus'." "$orvexpkg" --bogus
row 1 err "[install|remove|list|refresh|info] [name|zip]" "$orvexpkg" --bogus
row 1 err "[Critical] Could not initialize ORVEX: Cannot stat file '$WORK/nosuch/orvex.so'" "$orvexpkg" -m "$WORK/nosuch" list

row 0 out "Command line syntax:" "$orvex" --help
row 1 err "orvex: unknown option --bogus" "$orvex" --bogus
row 1 err "Command line syntax:" "$orvex" --bogus
# One dash before a name that is no option, or a letter outside the option letters: named before any window.
for option in -bogus -Z -bq; do
  row 1 err "orvex: unknown option $option" "$orvex" $option
  row 1 err "Command line syntax:" "$orvex" $option
done

# tkfview converts with no display; to a missing folder it names the file and the reason.
cp "$TKF" chart.tkf
row 0 out "" "$tkfview" chart.tkf -c=8 -q
[ -s chart.svg ] || { echo "FAIL: tkfview wrote no chart.svg"; failures=$((failures + 1)); }
[ ! -s "$WORK/err.txt" ] || { echo "FAIL: tkfview's conversion wrote to standard error:"; cat "$WORK/err.txt"; failures=$((failures + 1)); }
row 1 err "tkfview: no display to show the picture on; convert it unattended with -c=N -q" "$tkfview" chart.tkf
row 1 err "tkfview: the svg conversion of chart.tkf to $WORK/missing/chart.svg failed: No such file or directory" \
  "$tkfview" chart.tkf -c=8 -q "-cf=$WORK/missing/chart.svg"

# profcollect in a folder that takes no new file: the file and the reason on standard error.
echo 'print "ran";' >p.ovs
(cd /proc && row 15 err "Can't create profiler data file /proc/orvexprof_0001.oxp: " "$profcollect" -nb -x -b "$WORK/p.ovs"
 exit $failures) || failures=$?

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all rows passed"
