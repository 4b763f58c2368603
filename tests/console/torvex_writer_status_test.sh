#!/usr/bin/env bash
# Every writer's failure is a failed run: each writer of the table replaces a small file with a
# large one under one fault, through the real torvex with -x; the run must exit 15 (whatever the
# writer returned to the program) and the file must read back as it was. Faults: a file-size limit, a full file system (a small tmpfs), a read-only folder (a
# tmpfs mounted read-only), and for the HDF5 writers a kill at each of their writes in turn
# (strace's fault injection), after which the file holds the old contents or the new; and the
# copies that killed HDF5 writers leave, removed by the next writer of the file.
# Not the replacing of links and modes (torvex_writers_test.sh).
# Usage: torvex_writer_status_test.sh <torvex> <limit|full|readonly|kill|copies> [writer, for kill]
set -u
TORVEX=$(realpath -m "$1")
FAULT=$2
WORK=$(mktemp -d)
MNT=$WORK/mnt
cleanup() {
  local m
  for m in "$MNT" "$WORK"/mnt-*; do mountpoint -q "$m" 2>/dev/null && umount "$m"; done
  rm -rf "$WORK"
}
trap cleanup EXIT
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK

fail() { echo "FAIL [$FAULT]: $*"; exit 1; }
. "$(dirname "$(realpath "$0")")/sidebyside.sh"

BIG='seqa(1, 1, 40000)' # 320 KB of doubles: beyond the limit and the small file system
LIMIT_KB=64
FS_SIZE=256k

# name @ file @ setup @ write @ check (prints the contents)
ARCHIVE_SETUP='call oxacreate("a.oxa", 1); x = { 1 2, 3 4 }; call oxawrite("a.oxa", x, "x"); old = seqa(1, 1, 5); call oxawrite("a.oxa", old, "old");'
ARCHIVE_CHECK='n = oxagetnames("a.oxa"); i = 1; do while i <= rows(n); v = oxaread("a.oxa", n[i]); print n[i] rows(v) sumc(sumc(v)); i = i + 1; endo;'
H5_SETUP='inf = 1/0; call h5create("t.h5", "/x", inf|1); call h5write("t.h5", "/x", -seqa(1, 1, 5));'
H5_CHECK='x = h5read("t.h5", "/x"); print rows(x) sumc(x);'
# A file beyond the limit and half the small file system: the copy itself cannot be made.
H5_BIG_SETUP="$H5_SETUP"' call h5create("t.h5", "/b", 20000|1); call h5write("t.h5", "/b", seqa(1, 1, 20000));'
WRITERS=(
  "save@x.fmt@x = { 1 2, 3 4 }; save x;@x = $BIG; save x;@load x; print rows(x) sumc(sumc(x));"
  "datasave@d.fmt@call datasave(\"d.fmt\", 1|2);@print datasave(\"d.fmt\", $BIG);@x = dataload(\"d.fmt\"); print rows(x) sumc(x);"
  "savestruct@s.fsr@struct P { matrix m; }; struct P p; p.m = 1|2; call savestruct(p, \"s\");@struct P { matrix m; }; struct P p; p.m = $BIG; print savestruct(p, \"s\");@struct P { matrix m; }; struct P q; { q, c } = loadstruct(\"s\", \"P\"); print rows(q.m) sumc(q.m);"
  "create@ds.dat@create f = ds with x, 1, 8; call writer(f, 1|2); f = close(f);@create f = ds with x, 1, 8; print writer(f, $BIG); f = close(f);@open f = ds; x = readr(f, rowsf(f)); print rows(x) sumc(x); f = close(f);"
  "oxawrite@a.oxa@$ARCHIVE_SETUP@print oxawrite(\"a.oxa\", $BIG, \"big\");@$ARCHIVE_CHECK"
  "oxawrite32@a.oxa@$ARCHIVE_SETUP@print oxawrite32(\"a.oxa\", $BIG, \"big\");@$ARCHIVE_CHECK"
  "oxaupdate@a.oxa@$ARCHIVE_SETUP@print oxaupdate(\"a.oxa\", $BIG, \"x\");@$ARCHIVE_CHECK"
  "oxaappend@a.oxa@$ARCHIVE_SETUP@print oxaappend(\"a.oxa\", $BIG, \"old\");@$ARCHIVE_CHECK"
  "oxasave@a.oxa@$ARCHIVE_SETUP@x = $BIG; print oxasave(\"a.oxa\", \"x\", 0, 1, 0);@$ARCHIVE_CHECK"
  "oxaupdateandpack@a.oxa@$ARCHIVE_SETUP@print oxaupdateandpack(\"a.oxa\", $BIG, \"x\");@$ARCHIVE_CHECK"
  "h5write@t.h5@$H5_SETUP@call h5write(\"t.h5\", \"/x\", $BIG);@$H5_CHECK"
  "h5create@t.h5@$H5_BIG_SETUP@call h5create(\"t.h5\", \"/y\", 10|1);@$H5_CHECK y = h5read(\"t.h5\", \"/y\"); print rows(y);"
  "h5writeAttribute@t.h5@$H5_BIG_SETUP@call h5writeAttribute(\"t.h5\", \"/x\", \"big\", seqa(1, 1, 4000));@$H5_CHECK a = h5readAttribute(\"t.h5\", \"/x\", \"big\"); print rows(a);"
  "saveall@ws.ocg@x = { 1 2, 3 4 }; saveall ws;@x = $BIG; saveall ws;@x = 0; run -r ws.ocg; print rows(x) sumc(sumc(x));"
  "compile@prog.ocg@compile prog.orv;@compile big.orv prog.ocg;@run prog.ocg;"
)

run() { "$TORVEX" -nb -nj -b "$1" </dev/null 2>&1; }

# The scratch files of a writer's case (the runs' output, the old contents) go to $STATE.
STATE=$WORK

# setup <folder> <setup> <write> <check> <file>: the programs and the old file in the folder.
setup() {
  local dir=$1
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf '%s\n' "$3" >write.ovs
  printf '%s\n' "$4" >check.ovs
  # the compile writer's programs: a small one and one with a large constant
  printf 'print "small";\n' >prog.orv
  { for i in $(seq 1 40); do printf 'x = { %s };\n' "$(seq -s ' ' $((i * 1000)) $((i * 1000 + 999)))"; done
    printf 'print sumc(x'"'"');\n'; } >big.orv
  printf '%s\n' "$2" >setup.ovs
  run setup.ovs >"$STATE/setup.txt"
  [ -e "$5" ] || fail "the setup wrote no $5: $(cat "$STATE/setup.txt")"
  run check.ovs >"$STATE/old.txt"
  ! grep -q -e 'Syntax error' -e 'Undefined symbol' "$STATE/old.txt" || fail "the check does not compile: $(cat "$STATE/old.txt")"
}

# expect_failed <status> <name>: the run exited 15 and the file reads as before; every writer is
# tried, the test fails at the end.
FAILED=0
expect_failed() {
  local status=$1 name=$2
  [ "$status" -eq 15 ] || { echo "FAIL [$FAULT]: $name: -x exited $status: $(cat "$STATE/out.txt")"; FAILED=1; }
  run check.ovs >"$STATE/got.txt"
  cmp -s "$STATE/old.txt" "$STATE/got.txt" ||
    { diff "$STATE/old.txt" "$STATE/got.txt"; echo "FAIL [$FAULT]: $name: the file changed"; FAILED=1; }
}

# The text on standard input without the working folder's path (the check's messages name its
# program), so checks run in different folders compare.
here_less() {
  local text
  text=$(cat)
  printf '%s\n' "${text//"$PWD/"/}"
}

# kill_at <call:n> <old folder> <folder> <writer> <file>: in a copy of the old folder, the writer
# killed at the n-th of those calls (strace's fault injection); then the file must hold the old
# contents or the new and nothing else be left. Exits 2 when the kill reached the writer, 0 when
# the run ended whole, 1 on a fault.
kill_at() {
  local point=$1 dir=$3 name=$4 file=$5 calls=write,pwrite64,copy_file_range status stray
  [ "${point%:*}" = rename ] && calls=rename,renameat,renameat2
  cp -a "$2" "$dir" && cd "$dir" || exit 1
  # (in a shell of its own, whose report of the kill goes with the output)
  bash -c 'strace -f -o /dev/null -e trace=$1 -e inject=$1:signal=KILL:when=$2 "$3" -nb -nj -b write.ovs; exit $?' \
    _ $calls "${point#*:}" "$TORVEX" </dev/null >"$dir.out" 2>&1
  status=$?
  run check.ovs | here_less >"$dir.got"
  cmp -s "$dir.got" "$WORK/old-here.txt" || cmp -s "$dir.got" "$WORK/new.txt" ||
    { diff "$WORK/old-here.txt" "$dir.got"; fail "$name: killed at $point: neither the old contents nor the new"; }
  stray=$(ls -A | grep -v -x -e "$file" -e '[a-z]*\.ovs' -e '[a-z]*\.orv' -e 'orvex\..*\.err' -e "$file\.[0-9]*\.[0-9a-f]\{8\}~")
  [ -z "$stray" ] || fail "$name: killed at $point: files left behind: $stray"
  cd "$WORK" && rm -rf "$dir" "$dir.out" "$dir.got"
  [ $status -eq 137 ] && exit 2
  exit 0
}

# mountable <folder>: the small file system mounted there.
mountable() { mkdir -p "$1" && mount -t tmpfs -o size=$FS_SIZE tmpfs "$1" 2>/dev/null; }

# fault_writer <row>: the row's writer under the fault, in a folder (and a file system) of its own.
fault_writer() {
  local name file setupProg writeProg checkProg mnt status
  IFS='@' read -r name file setupProg writeProg checkProg <<<"$1"
  STATE=$WORK/state-$name
  mkdir -p "$STATE"
  if [ "$FAULT" = limit ]; then
    setup "$WORK/$name" "$setupProg" "$writeProg" "$checkProg" "$file"
    (ulimit -f $LIMIT_KB; "$TORVEX" -nb -nj -x -b write.ovs </dev/null >"$STATE/out.txt" 2>&1)
    expect_failed $? "$name"
  else
    mnt=$WORK/mnt-$name
    mountable "$mnt" || fail "$name: no tmpfs mounted"
    setup "$mnt" "$setupProg" "$writeProg" "$checkProg" "$file"
    cd "$WORK" && { [ "$FAULT" = full ] || mount -o remount,ro "$mnt"; } || fail "remount"
    (cd "$mnt" && "$TORVEX" -nb -nj -x -b write.ovs </dev/null >"$STATE/out.txt" 2>&1)
    status=$?
    cd "$mnt" && expect_failed $status "$name"
    cd "$WORK" && umount "$mnt"
  fi
  exit $FAILED
}

case $FAULT in
limit | full | readonly)
  if [ "$FAULT" != limit ]; then
    mountable "$MNT" || { echo "skipped: no tmpfs can be mounted here"; exit 0; }
    umount "$MNT"
  fi
  side_by_side fault_writer "${WRITERS[@]}"
  ;;
kill)
  command -v strace >/dev/null || fail "strace is missing"
  for row in "${WRITERS[@]}"; do
    IFS='@' read -r name file setupProg writeProg checkProg <<<"$row"
    case $name in h5* | saveall) ;; *) continue ;; esac
    [ -z "${3:-}" ] || [ "$name" = "$3" ] || continue # one writer when the test names it
    killed_writers=$((${killed_writers:-0} + 1))
    setup "$WORK/ref-$name" "$setupProg" "$writeProg" "$checkProg" "$file"
    cp -a "$WORK/ref-$name" "$WORK/old-$name" || exit 1
    here_less <"$WORK/old.txt" >"$WORK/old-here.txt"
    run write.ovs >/dev/null
    run check.ovs | here_less >"$WORK/new.txt"
    cmp -s "$WORK/old-here.txt" "$WORK/new.txt" && fail "$name: the write changed nothing"
    # Killed at the n-th write of the run, for n growing until a run ends whole, and at its rename:
    # the points side by side, each on a copy of the old folder.
    cd "$WORK" || exit 1
    pids=()
    for point in write:1 write:2 write:3 write:5 write:8 write:13 write:21 write:34 write:55 write:89 write:144 \
                 write:233 write:377 rename:1; do
      kill_at "$point" "$WORK/old-$name" "$WORK/k-${point/:/-}" "$name" "$file" &
      pids+=($!)
    done
    reached=0
    for pid in "${pids[@]}"; do
      wait "$pid"
      case $? in 0) ;; 2) reached=$((reached + 1)) ;; *) FAILED=1 ;; esac
    done
    [ $FAILED -eq 0 ] || exit 1
    [ $reached -gt 2 ] || fail "$name: the kills did not reach the writer"
  done
  [ "${killed_writers:-0}" -gt 0 ] || fail "no writer of the table is named ${3:-}"
  ;;
copies)
  # A by-name HDF5 writer removes the full-size copies that killed writers of the same file left
  # (their process gone), and nothing else: not a running writer's, another user's, nor a file
  # of another form.
  command -v strace >/dev/null || fail "strace is missing"
  IFS='@' read -r name file setupProg writeProg checkProg <<<"${WRITERS[10]}"
  [ "$name" = h5write ] || fail "the table's h5write row moved"
  setup "$WORK/c" "$setupProg" "$writeProg" "$checkProg" "$file"
  bash -c 'strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when=1 "$1" -nb -nj -b write.ovs; exit $?' \
    _ "$TORVEX" </dev/null >"$WORK/out.txt" 2>&1
  killed=$(ls -A | grep -x "$file\.[0-9]*\.[0-9a-f]\{8\}~")
  [ -n "$killed" ] || fail "the killed writer left no copy: $(ls -A)"
  # A pid no process can have (pids stay below pid_max): a reaped child's could be taken again.
  ended=$(cat /proc/sys/kernel/pid_max)
  for kept in "$file.$$.0badcafe~" "$file.$ended.bak" "$file.$ended.0badcafe~.keep" "$file.$ended.0badcaf~"; do
    cp "$file" "$kept"
  done
  cp "$file" "$file.$ended.0badcafe~"
  cp "$file" "$file.$ended.0badc0de~" && chown nobody "$file.$ended.0badc0de~" 2>/dev/null
  "$TORVEX" -nb -nj -x -b write.ovs </dev/null >"$WORK/out.txt" 2>&1 || fail "the next write failed: $(cat "$WORK/out.txt")"
  [ ! -e "$killed" ] || fail "the killed writer's copy is still there"
  [ ! -e "$file.$ended.0badcafe~" ] || fail "an ended writer's copy is still there"
  for kept in "$file.$$.0badcafe~" "$file.$ended.bak" "$file.$ended.0badcafe~.keep" "$file.$ended.0badcaf~"; do
    [ -e "$kept" ] || fail "$kept was removed"
  done
  if [ "$(stat -c %U "$file.$ended.0badc0de~")" = nobody ]; then
    [ -e "$file.$ended.0badc0de~" ] || fail "another user's copy was removed"
  fi
  ;;
*) fail "no such fault" ;;
esac
exit $FAILED
