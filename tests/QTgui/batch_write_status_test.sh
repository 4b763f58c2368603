#!/usr/bin/env bash
# A failed write whose status went to the program fails a batch run alike in both programs:
# each writer's failure through torvex -x and through orvex -b (offscreen), which must both end
# with 15, and name the file and the reason whatever form the call takes (the translator's file
# too, whose failure ends both with 3). Faults: a read-only
# file system and a full one (small tmpfs mounts, skipped where none can be mounted), a pipe and
# a device given as an archive, a file-size limit.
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

# A path of 2,228 characters in a folder that does not exist: its message is longer than a report
# holds, and keeps the start of the path and its end with the reason ("*" in what a row's message
# says stands for the cut middle).
LONG=nosuch
while [ ${#LONG} -lt 2200 ]; do LONG=$LONG/$(printf 'd%.0s' $(seq 1 100)); done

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
  "writer@full@create f = mnt/ds with x, 1, 8; call writer(f, $BIG);@'writer': could not write file '%s/mnt/ds.dat': No space left on device@stops"
  "oxacreate pipe@here@call oxacreate(\"pipe\", 1);@'oxacreate': could not write file 'pipe': it is a pipe, not a file"
  "oxacreate device@here@call oxacreate(\"/dev/null\", 1);@'oxacreate': could not write file '/dev/null': it is a device, not a file"
  "h5open append readonly@readonly@f = h5open(\"mnt/t.h5\", \"/x\", \"append\");@Error in 'h5open': Could not open file 'mnt/t.h5': Read-only file system@stops"
)

# Under a file-size limit, which no run may die of, as CASES: the setup in the program, the file
# under the limit until the write; %s in the warning is the test folder (an error's text is given
# whole, from "Error in"). Writes in place (h5open's
# rows) leave the file as far as they got; the run ends with the failure's status, not with a
# crash at its end; a write whose failure is an error ends the run ("stops" as a fifth field).
LIMIT_KB=64
H5_ROWS='i = 0; do while i < 40; i = i + 1; call writer(f, ones(1000, 2) * i); endo; f = close(f);'
LIMIT_CASES=(
  "datasave limit@limit@call datasave(\"d.fmt\", $BIG);@'datasave': could not write file 'd.fmt': File too large"
  "oxawrite limit@limit@call oxacreate(\"a.oxa\", 1); call oxawrite(\"a.oxa\", $BIG, \"x\");@'oxawrite': could not write file 'a.oxa': File too large"
  "h5open append limit@limit@inf = 1/0; call h5create(\"t.h5\", \"/s\", inf|2); f = h5open(\"t.h5\", \"/s\", \"append\"); $H5_ROWS@'close': could not write file '%s/t.h5': File too large"
  "h5open update limit@limit@call h5create(\"t.h5\", \"/s\", 40000|2); f = h5open(\"t.h5\", \"/s\", \"update\"); $H5_ROWS@'writer': could not write file '%s/t.h5': File too large@stops"
  "save limit@limit@x = $BIG; save x;@'save': could not write file 'x.fmt': File too large@stops"
  "saveall limit@limit@x = $BIG; saveall ws;@'saveall': could not write file 'ws.ocg': File too large@stops"
  "compile limit@limit@compile big.orv prog.ocg;@'compile': could not write file '%s/prog.ocg': File too large@stops"
  "writer limit@limit@create f = ds with x, 1, 8; call writer(f, $BIG);@'writer': could not write file '%s/ds.dat': File too large@stops"
  "h5write limit@limit@call h5create(\"t.h5\", \"/x\", 40000|1); call h5write(\"t.h5\", \"/x\", $BIG);@Error in 'h5write': could not write file 't.h5': File too large@stops"
  "output limit@limit@screen off; output file = o.txt reset; print $BIG; output off; screen on;@'output': could not write file '%s/o.txt': File too large@stops"
  "fflush@limit@f = fopen(\"/dev/full\", \"w\"); call fputs(f, \"abc\"); call fflush(f);@'fflush': could not write file '/dev/full': it is a device, not a file"
  "h5create long path@here@call h5create(\"$LONG/x.h5\", \"/x\", 3|1);@Error in 'h5create': could not create or open file 'nosuch/ddd*ddd/x.h5': No such file or directory\n@stops"
  "oxacreate long path@here@call oxacreate(\"$LONG/a.oxa\", 1);@'oxacreate': could not write file 'nosuch/ddd*ddd/a.oxa': File name too long\n"
  "h5writeAttribute@limit@call h5create(\"t.h5\", \"/x\", 3|1); call h5writeAttribute(\"t.h5\", \"/x\", \"big\", seqa(1, 1, 9000));@error : 'h5writeAttribute' failed to write attribute 'big' to 't.h5': the library refused it@stops"
)

# run_in <torvex|orvex> <file-size limit in KB, or unlimited> <argument>...: the run of torvex -x
# or orvex (from a data folder of the test's own) with standard input empty.
run_in() {
  local program=$1 limit=$2
  shift 2
  if [ "$program" = torvex ]; then
    (ulimit -f "$limit"; "$TORVEX" -nb -nj -x "$@" </dev/null)
  else
    (ulimit -f "$limit"; ORVEXHOME25=$HOME_DIR timeout 120 "$ORVEX" "$@" </dev/null)
  fi
}

# A fresh data folder's first start under the limit (the help files copied) runs the program.
run_fresh() {
  local dir=$WORK/fresh status out
  mkdir -p "$dir" && cd "$dir" || exit 1
  echo 'print "ran" 1+1;' >p.ovs
  XDG_DATA_HOME=$dir/data run_in orvex $LIMIT_KB -b p.ovs >orvex.out 2>&1
  status=$?
  out=$(cat orvex.out)
  [ "$status" -eq 0 ] || { echo "FAIL [fresh]: orvex ended with $status, not 0: $out"; exit 1; }
  [[ "$out" == *"ran"* ]] || { echo "FAIL [fresh]: the program did not run: $out"; exit 1; }
}

# mounted <folder>: a small tmpfs there.
mounted() { mkdir -p "$1" && mount -t tmpfs -o size=$FS_SIZE tmpfs "$1" 2>/dev/null; }

# run_case <row>: the program through both, each on a fresh fault.
run_case() {
  local name fault prog said stops dir program status out limit
  IFS='@' read -r name fault prog said stops <<<"$1"
  dir=$WORK/${name// /-}
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf '%s\nprint "went on";\n' "$prog" >w.ovs
  echo 'call oxacreate("mnt/old.oxa", 1); inf = 1/0; call h5create("mnt/t.h5", "/x", inf|1);' >setup.ovs
  # shellcheck disable=SC2059
  said=$(printf "$said\x01" "$dir") && said=${said%$'\x01'}
  case $said in "Error in"* | "error : "*) ;; *) said="Warning in $said" ;; esac
  # as a pattern: "*" the cut middle of a long path, every other character itself
  said=${said//\\/\\\\} said=${said//\?/\\?} said=${said//\[/\\[}
  for program in torvex orvex; do
    limit=unlimited
    case $fault in
      here) rm -f pipe && mkfifo pipe ;;
      limit) limit=$LIMIT_KB; rm -rf ./*.fmt ./*.oxa ./*.h5 ./*.ocg ./*.dat data
        # compile's program: one with a large constant
        for i in $(seq 1 40); do printf 'x = { %s };\n' "$(seq -s ' ' $((i * 1000)) $((i * 1000 + 999)))"; done >big.orv ;;
      *) mounted mnt || { echo "FAIL [$name]: no tmpfs mounted"; exit 1; }
         # an archive to write to, before the file system turns read-only
         "$TORVEX" -nb -nj -b setup.ovs </dev/null >/dev/null 2>&1
         [ "$fault" = full ] || mount -o remount,ro mnt || exit 1 ;;
    esac
    XDG_DATA_HOME=$dir/data run_in $program $limit -b w.ovs >"$program.out" 2>&1
    status=$?
    case $fault in here | limit) ;; *) umount mnt ;; esac
    out=$(cat "$program.out")
    [ "$status" -eq 15 ] || { echo "FAIL [$name]: $program ended with $status, not 15: $out"; exit 1; }
    [ -n "$stops" ] || [[ "$out" == *"went on"* ]] || { echo "FAIL [$name]: $program stopped the run: $out"; exit 1; }
    # shellcheck disable=SC2053
    [[ "$out" == *$said* ]] || { echo "FAIL [$name]: $program did not say \"$said\": $out"; exit 1; }
    # (the library, left with a thread's errors, would loop at its close at exit)
    [[ "$out" != *"infinite loop"* ]] || { echo "FAIL [$name]: $program: $out"; exit 1; }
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
    run_in $program unlimited "${args[@]}" >"$program.out" 2>&1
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
    run_in $program unlimited -b w.ovs >"$program.out" 2>"$program.err"
    status=$?
    out=$(cat "$program.out" "$program.err")
    [ "$status" -eq 15 ] || { echo "FAIL [open ${1:-left}]: $program ended with $status, not 15: $out"; exit 1; }
    [[ "$out" == *"went on"* ]] || { echo "FAIL [open ${1:-left}]: $program stopped the run: $out"; exit 1; }
    [[ "$(cat "$program.err")" == *"could not write file '/dev/full': it is a device, not a file"* ]] ||
      { echo "FAIL [open ${1:-left}]: $program did not name the file on standard error: $out"; exit 1; }
    ! grep -q "could not write" "$program.out" || { echo "FAIL [open ${1:-left}]: $program warned on standard output"; exit 1; }
  done
}
# run_translate <limit|full>: the translator's file past a file-size limit, or on a full file system
# (its temporary folder there): both programs end with the translation's failure (3) and name the
# file and the reason on standard error.
run_translate() {
  local dir=$WORK/translate-$1 program status out limit=unlimited reason="File too large" tmp
  mkdir -p "$dir" && cd "$dir" || exit 1
  for i in $(seq 1 40); do printf 'x = { %s };\n' "$(seq -s ' ' $((i * 1000)) $((i * 1000 + 999)))"; done >big.orv
  printf 'print "ran";\n' >>big.orv
  tmp=$dir/tmp
  if [ "$1" = full ]; then
    mounted mnt || { echo "skipped [translate full]: no tmpfs can be mounted here"; exit 0; }
    tmp=$dir/mnt reason="No space left on device"
    head -c 200000 /dev/zero >mnt/filler # the translation no longer fits
  else
    limit=$LIMIT_KB
  fi
  mkdir -p "$tmp"
  for program in torvex orvex; do
    # (a settings folder of its own: the desktop keeps -T for its later starts)
    TEMP=$tmp TMPDIR=$tmp XDG_CONFIG_HOME=$dir/config run_in $program $limit -T -b big.orv >"$program.out" 2>"$program.err"
    status=$?
    out=$(cat "$program.out" "$program.err")
    [ "$status" -eq 3 ] || { echo "FAIL [translate $1]: $program ended with $status, not 3: $out"; exit 1; }
    [[ "$(cat "$program.err")" =~ "could not write file '$tmp/"[^\']*"': $reason" ]] ||
      { echo "FAIL [translate $1]: $program did not name the file and \"$reason\" on standard error: $out"; exit 1; }
  done
  [ "$1" = limit ] || umount mnt
}
# run_plot_long: plotsave (the desktop's) into the long path fails the batch, its message with the
# start of the path and the reason after its end, on a line of its own.
run_plot_long() {
  local dir=$WORK/plot-long status out
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf '__plotxy(1|2, 1|2); plotsave("%s/g.svg", 400|300, 3);\nprint "went on";\n' "$LONG" >w.ovs
  run_in orvex unlimited -b w.ovs >orvex.out 2>&1
  status=$?
  out=$(cat orvex.out)
  [ "$status" -eq 15 ] || { echo "FAIL [plotsave long path]: orvex ended with $status, not 15: $out"; exit 1; }
  [[ "$out" == *"plotsave : 1st input : Can't open file 'nosuch/ddd"*"ddd' does not exist"$'\n'* ]] ||
    { echo "FAIL [plotsave long path]: orvex did not name the file and the reason: $out"; exit 1; }
}
side_by_side run_translate limit full
side_by_side run_plot_long ''
side_by_side run_first file expression
side_by_side run_case "${LIMIT_CASES[@]}"
side_by_side run_fresh ''
side_by_side run_open '' 'closeall;'

mounted "$WORK/probe/mnt" || { echo "skipped: no tmpfs can be mounted here"; exit 0; }
umount "$WORK/probe/mnt"
side_by_side run_case "${CASES[@]}"
