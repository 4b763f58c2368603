#!/usr/bin/env bash
# A failed write whose status went to the program fails a batch run alike in both programs:
# each writer's failure through torvex -x and through orvex -b (offscreen), which must both end
# with 15, and name the file and the reason whatever form the call takes. Faults: a read-only
# file system and a full one (small tmpfs mounts, skipped where none can be mounted), a pipe and
# a device given as an archive.
# Usage: batch_write_status_test.sh <torvex> <orvex> <home folder>
set -u
TORVEX=$(realpath -m "$1")
ORVEX=$(realpath -m "$2")
HOME_DIR=$(realpath -m "$3")/
WORK=$(mktemp -d)
cleanup() {
  local m
  for m in "$WORK"/*/mnt; do mountpoint -q "$m" 2>/dev/null && umount "$m"; done
  rm -rf "$WORK"
}
trap cleanup EXIT
unset ORVEXHOME25 ORVEX25_CFG DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # orvex -b goes offscreen
export TEMP=$WORK/tmp TMPDIR=$WORK/tmp XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$(realpath "$0")")/../console/sidebyside.sh"
FS_SIZE=256k
BIG='seqa(1, 1, 40000)' # 320 KB: beyond the small file system
LINE='"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"'

# name @ fault (readonly|full|here) @ program @ what the warning says: built-in, file, reason
CASES=(
  "call oxacreate@readonly@call oxacreate(\"mnt/a.oxa\", 1);@'oxacreate': could not write file 'mnt/a.oxa': Read-only file system"
  "print oxawrite@readonly@print oxawrite(\"mnt/old.oxa\", 1, \"x\");@'oxawrite': could not write file 'mnt/old.oxa': Read-only file system"
  "oxasave@readonly@x = 1; call oxasave(\"mnt/b.oxa\", \"x\", 0, 1, 0);@'oxasave': could not write file 'mnt/b.oxa': Read-only file system"
  "print datasave@readonly@print datasave(\"mnt/d.fmt\", 1|2);@'datasave': could not write file 'mnt/d.fmt': Read-only file system"
  "call datasave@readonly@call datasave(\"mnt/d\", 1|2);@'datasave': could not write file 'mnt/d.fmt': Read-only file system"
  "savestruct@readonly@struct P { matrix m; }; struct P p; p.m = 1; call savestruct(p, \"mnt/s\");@'savestruct': could not write file 'mnt/s.fsr': Read-only file system"
  "fputs@full@f = fopen(\"mnt/t.txt\", \"w\"); i = 0; do while i < 4000; call fputs(f, $LINE); i = i + 1; endo; call close(f);@'fputs': could not write file 'mnt/t.txt': No space left on device"
  "oxawrite@full@call oxacreate(\"mnt/a.oxa\", 1); call oxawrite(\"mnt/a.oxa\", $BIG, \"x\");@'oxawrite': could not write file 'mnt/a.oxa': No space left on device"
  "datasave@full@call datasave(\"mnt/d.fmt\", $BIG);@'datasave': could not write file 'mnt/d.fmt': No space left on device"
  "oxacreate pipe@here@call oxacreate(\"pipe\", 1);@'oxacreate': could not write file 'pipe': it is a pipe, not a file"
  "oxacreate device@here@call oxacreate(\"/dev/null\", 1);@'oxacreate': could not write file '/dev/null': it is a device, not a file"
)

# mounted <folder>: a small tmpfs there.
mounted() { mkdir -p "$1" && mount -t tmpfs -o size=$FS_SIZE tmpfs "$1" 2>/dev/null; }

# run_case <row>: the program through both, each on a fresh fault.
run_case() {
  local name fault prog said dir program status out
  IFS='@' read -r name fault prog said <<<"$1"
  dir=$WORK/${name// /-}
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf '%s\nprint "went on";\n' "$prog" >w.ovs
  echo 'call oxacreate("mnt/old.oxa", 1);' >setup.ovs
  for program in torvex orvex; do
    case $fault in
      here) rm -f pipe && mkfifo pipe ;;
      *) mounted mnt || { echo "FAIL [$name]: no tmpfs mounted"; exit 1; }
         # an archive to write to, before the file system turns read-only
         "$TORVEX" -nb -nj -b setup.ovs </dev/null >/dev/null 2>&1
         [ "$fault" = full ] || mount -o remount,ro mnt || exit 1 ;;
    esac
    if [ "$program" = torvex ]; then
      "$TORVEX" -nb -nj -x -b w.ovs </dev/null >"$program.out" 2>&1
    else
      ORVEXHOME25=$HOME_DIR timeout 120 "$ORVEX" -b w.ovs </dev/null >"$program.out" 2>&1
    fi
    status=$?
    [ "$fault" = here ] || umount mnt
    out=$(cat "$program.out")
    [ "$status" -eq 15 ] || { echo "FAIL [$name]: $program ended with $status, not 15: $out"; exit 1; }
    [[ "$out" == *"went on"* ]] || { echo "FAIL [$name]: $program stopped the run: $out"; exit 1; }
    [[ "$out" == *"Warning in $said"* ]] || { echo "FAIL [$name]: $program did not say \"$said\": $out"; exit 1; }
  done
}

# run_first <form>: a failed write in the batch's first run ends the batch there with 15, as the
# console's does, whether the run is a program file or an expression.
run_first() {
  local dir=$WORK/first-${1// /-} program status out
  mkdir -p "$dir" && cd "$dir" || exit 1
  echo 'call datasave("nosuch/d.fmt", 1|2); print "went on";' >w.ovs
  echo 'print "second ran";' >ok.ovs
  local args=(-b w.ovs ok.ovs)
  [ "$1" = expression ] && args=(-e 'call datasave("nosuch/d.fmt", 1|2);' -b ok.ovs)
  for program in torvex orvex; do
    if [ "$program" = torvex ]; then
      "$TORVEX" -nb -nj -x "${args[@]}" </dev/null >"$program.out" 2>&1
    else
      ORVEXHOME25=$HOME_DIR timeout 120 "$ORVEX" "${args[@]}" </dev/null >"$program.out" 2>&1
    fi
    status=$?
    out=$(cat "$program.out")
    [ "$status" -eq 15 ] || { echo "FAIL [first $1]: $program ended with $status, not 15: $out"; exit 1; }
    [[ "$out" != *"second ran"* ]] || { echo "FAIL [first $1]: $program went on to the next run: $out"; exit 1; }
  done
}
# run_open <form>: a stream the batch leaves open (or closes by closeall) with a buffered rest that
# cannot be written fails the batch at that close alike, naming the file and the reason.
run_open() {
  local dir=$WORK/open-${1:-left} program status out
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf 'f = fopen("/dev/full", "w"); r = fputs(f, "abc"); %s print "went on";\n' "$1" >w.ovs
  for program in torvex orvex; do
    if [ "$program" = torvex ]; then
      "$TORVEX" -nb -nj -x -b w.ovs </dev/null >"$program.out" 2>&1
    else
      ORVEXHOME25=$HOME_DIR timeout 120 "$ORVEX" -b w.ovs </dev/null >"$program.out" 2>&1
    fi
    status=$?
    out=$(cat "$program.out")
    [ "$status" -eq 15 ] || { echo "FAIL [open ${1:-left}]: $program ended with $status, not 15: $out"; exit 1; }
    [[ "$out" == *"went on"* ]] || { echo "FAIL [open ${1:-left}]: $program stopped the run: $out"; exit 1; }
    [[ "$out" == *"could not write file '/dev/full': it is a device, not a file"* ]] ||
      { echo "FAIL [open ${1:-left}]: $program did not name the file: $out"; exit 1; }
  done
}
side_by_side run_first file expression
side_by_side run_open '' 'closeall;'

mounted "$WORK/probe/mnt" || { echo "skipped: no tmpfs can be mounted here"; exit 0; }
umount "$WORK/probe/mnt"
side_by_side run_case "${CASES[@]}"
