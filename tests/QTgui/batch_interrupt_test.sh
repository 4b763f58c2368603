#!/usr/bin/env bash
# One Ctrl+C typed on a batch run's terminal (orvex -b, offscreen) stops it as the window's stop
# does: every thread task waiting in the open of a pipe that no program writes breaks, and the
# batch ends there without the runs after it.
# Usage: batch_interrupt_test.sh <orvex> <home folder>
set -u
PTY=$(dirname "$(realpath "$0")")/../console/ptyinterrupt.py
ORVEX=$(realpath -m "$1")
HOME_DIR=$(realpath -m "$2")/
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset ORVEX25_CFG DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # orvex -b goes offscreen
export ORVEXHOME25=$HOME_DIR TEMP=$WORK/tmp TMPDIR=$WORK/tmp XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data \
  XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$WORK" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

mkfifo p1 p2
printf '%s\n' 'threadbegin; s = getf("p1", 0); print "after p1"; threadend;' \
  'threadbegin; f = fopen("p2", "r"); print "after p2"; threadend;' 'threadjoin; print "went on";' >w.ovs
echo 'print "second ran";' >ok.ovs
python3 "$PTY" 2 '' "$ORVEX" -b w.ovs ok.ovs >out.txt 2>&1
status=$?
[ $status -ne 124 ] || fail "the run did not wait on both pipes, or did not end after the Ctrl+C: $(cat out.txt)"
[ $status -ge 0 ] && [ $status -lt 128 ] || fail "ended by a signal ($status): $(cat out.txt)"
[ "$(grep -c 'Break in line' out.txt)" -ge 2 ] || fail "not every wait broke: $(cat out.txt)"
! grep -q -e 'after p' -e 'went on' -e 'second ran' out.txt || fail "the batch went on: $(cat out.txt)"
echo PASS
