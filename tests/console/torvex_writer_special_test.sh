#!/usr/bin/env bash
# Writers given a pipe or a device where a file would go, through the real torvex with -x: each
# writer of the table writes the path in place or refuses it, and the path stays what it was, never
# renamed over or deleted, with nothing left beside it. A pipe with a reader gets the bytes a file
# would (writers that seek in their file fail instead); a device that takes every write (the null
# device's numbers) ends the run well; one whose writes fail (the full device's) fails it with 15.
# The device nodes are made on a tmpfs mounted in a private mount namespace, where root may.
# Not the replacing of regular files (torvex_writers_test.sh, torvex_writer_status_test.sh).
# Usage: torvex_writer_special_test.sh <torvex> <pipe|device>
set -u
TORVEX=$(realpath -m "$1")
KIND=$2
# Device nodes are made in a private mount namespace, which goes with the test's end.
if [ "$KIND" = device ] && [ -z "${ORVEX_IN_NAMESPACE:-}" ]; then
  [ "$(id -u)" = 0 ] && command -v unshare >/dev/null || { echo "skipped: device nodes need root"; exit 0; }
  ORVEX_IN_NAMESPACE=1 exec unshare -m --propagation private "$(realpath "$0")" "$TORVEX" device
fi
WORK=$(mktemp -d)
cleanup() {
  mountpoint -q "$WORK/mnt" 2>/dev/null && umount "$WORK/mnt"
  rm -rf "$WORK"
}
trap cleanup EXIT
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL [$KIND]: $*"; exit 1; }
. "$(dirname "$(realpath "$0")")/sidebyside.sh"

# name @ path @ program @ kind: whole (written from start to end: the reader gets the file's
# bytes), seeks (written in place but goes back in it: a pipe or the null device, where a seek
# lands nowhere, may fail it) or refused (the writer
# needs a file it can read: the old contents, or its own bytes for a checksum; its status says so).
WRITERS=(
  "output@o.txt@output file = o.txt reset; print \"line\"; print seqa(1, 1, 3); output off;@whole"
  "save@x.fmt@x = seqa(1, 1, 50); save x;@whole"
  "saveall@ws.ocg@x = seqa(1, 1, 50); saveall ws;@refused"
  "savestruct@s.fsr@struct P { matrix m; }; struct P p; p.m = 1|2; print savestruct(p, \"s\");@whole"
  "datasave@d.fmt@print datasave(\"d.fmt\", seqa(1, 1, 50));@whole"
  "compile@c.ocg@compile c.orv c.ocg;@refused"
  "plotsave_png@g.png@__plotxy(1|2, 1|2); plotsave(\"g.png\", 8|6);@whole"
  "plotsave_plot@g.plot@__plotxy(1|2, 1|2); plotsave(\"g.plot\", 8|6);@whole"
  "create@ds.dat@create f = ds with x, 1, 8; call writer(f, 1|2); f = close(f);@seeks"
  "oxasave@a.oxa@x = seqa(1, 1, 50); print oxasave(\"a.oxa\", \"x\", 0, 1, 0);@seeks"
  "oxacreate@a.oxa@print oxacreate(\"a.oxa\", 1);@refused"
  "oxawrite@a.oxa@print oxawrite(\"a.oxa\", seqa(1, 1, 50), \"x\");@refused"
  "oxawritesome@a.oxa@print oxawritesome(\"a.oxa\", 7~8~9, \"x\", 2);@refused"
  "h5write@t.h5@call h5write(\"t.h5\", \"/x\", seqa(1, 1, 50));@refused"
  "h5create@t.h5@call h5create(\"t.h5\", \"/y\", 10|1);@refused"
)

# prepare <folder> <program>: the program, and the source the compile writer compiles.
prepare() {
  printf '%s\n' "$2" >"$1/w.ovs"
  printf 'print "compiled";\n' >"$1/c.orv"
}

# A reader of a pipe that holds it open before any writer comes (so a writer never waits for one
# nor finds none), then keeps what arrives until the writer has gone.
READER='import os, select, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
print("ready", flush=True)
out = open(sys.argv[2], "wb")
p = select.poll()
p.register(fd, select.POLLIN)
while True:
    p.poll()
    try:
        b = os.read(fd, 65536)
    except BlockingIOError:
        continue
    if not b:
        break
    out.write(b)'
# A writer that opens and closes the pipe at once where it has a reader: the reader's end when
# the program never opened it.
HANGUP='import os, sys
try:
    os.close(os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK))
except OSError:
    pass'

# check_left <folder> <path> <what>: only the path and the programs are there.
check_left() {
  local stray
  stray=$(cd "$1" && ls -A | grep -v -x -e "$2" -e 'w\.ovs' -e 'c\.orv' -e 'got\.bin' -e 'orvex\..*\.err')
  [ -z "$stray" ] || fail "$3: files left behind: $stray"
}

# run_writer <folder> <output>: torvex -x on its program there, its output to the file; the status.
run_writer() {
  (cd "$1" && timeout 20 "$TORVEX" -nb -nj -x -b w.ovs </dev/null >"$2" 2>&1)
}

# pipe_writer <row>: the row's writer given a pipe with a reader, in a folder of its own.
pipe_writer() {
  local name path prog kind status reader dir out
  IFS='@' read -r name path prog kind <<<"$1"
  dir=$WORK/$name
  out=$dir/out.txt
  # The reference: the same program writing a regular file.
  mkdir -p "$dir/ref" "$dir/p"
  prepare "$dir/ref" "$prog"
  prepare "$dir/p" "$prog"
  [ "$kind" = refused ] || { run_writer "$dir/ref" "$out" || fail "$name: the regular write failed: $(cat "$out")"; }
  mkfifo "$dir/p/$path"
  exec 4< <(python3 -c "$READER" "$dir/p/$path" "$dir/p/got.bin")
  reader=$!
  read -r _ <&4
  run_writer "$dir/p" "$out"
  status=$?
  # (a pipe renamed over can no longer be opened: its reader is ended)
  [ -p "$dir/p/$path" ] || { kill $reader; fail "$name: the pipe was replaced"; }
  python3 -c "$HANGUP" "$dir/p/$path"
  cat <&4 >/dev/null
  exec 4<&-
  [ $status -ne 124 ] || fail "$name: hung on a pipe"
  check_left "$dir/p" "$path" "$name"
  [ $status -eq 0 ] || [ $status -eq 15 ] || fail "$name: -x exited $status: $(cat "$out")"
  if [ "$kind" = whole ]; then
    [ $status -eq 0 ] || fail "$name: -x exited $status on a read pipe: $(cat "$out")"
    cmp -s "$dir/p/got.bin" "$dir/ref/$path" || fail "$name: the reader got other bytes than a file holds"
  fi
}

pipe_case() {
  local status
  side_by_side pipe_writer "${WRITERS[@]}"
  # Nobody reading: a clear failure at once, never a wait, and the pipe stays.
  rm -rf "$WORK/p" && mkdir "$WORK/p"
  prepare "$WORK/p" 'x = seqa(1, 1, 50); save x;'
  mkfifo "$WORK/p/x.fmt"
  run_writer "$WORK/p" "$WORK/out.txt"
  status=$?
  [ $status -eq 15 ] || fail "save to a pipe nobody reads: -x exited $status: $(cat "$WORK/out.txt")"
  grep -q "Cannot create file 'x.fmt'" "$WORK/out.txt" || fail "no message: $(cat "$WORK/out.txt")"
  [ -p "$WORK/p/x.fmt" ] || fail "a pipe nobody reads was replaced"
}

# device_writer <null|full>@<row>: the row's writer given that device, in a folder of its own on
# the tmpfs $MNT.
device_writer() {
  local dev name path prog kind status want dir out
  IFS='@' read -r dev name path prog kind <<<"$1"
  dir=$MNT/$dev-$name
  out=$WORK/$dev-$name.out
  mkdir "$dir" && prepare "$dir" "$prog"
  if [ $dev = null ]; then mknod "$dir/$path" c 1 3; else mknod "$dir/$path" c 1 7; fi || fail "mknod"
  want=$(stat -c '%F %t,%T' "$dir/$path")
  run_writer "$dir" "$out"
  status=$?
  [ "$(stat -c '%F %t,%T' "$dir/$path" 2>/dev/null)" = "$want" ] || fail "$name: the $dev device became $(stat -c '%F' "$dir/$path")"
  check_left "$dir" "$path" "$name on the $dev device"
  [ $status -eq 0 ] || [ $status -eq 15 ] || fail "$name: -x exited $status: $(cat "$out")"
  # Written in place: as the device takes the writes (a seek that lands nowhere fails too).
  if [ "$kind" = whole ] || { [ "$kind" = seeks ] && [ $dev = full ]; }; then
    want=0 && [ $dev = full ] && want=15
    [ $status -eq $want ] || fail "$name: -x exited $status on the $dev device: $(cat "$out")"
  fi
}

# In the private mount namespace: a tmpfs of our own for the device nodes (unmounted with it).
device_case() {
  local row rows=()
  MNT=$WORK/mnt
  mkdir -p "$MNT" && mount -t tmpfs -o size=1m tmpfs "$MNT" || { echo "skipped: no tmpfs here"; exit 0; }
  for row in "${WRITERS[@]}"; do rows+=("null@$row" "full@$row"); done
  side_by_side device_writer "${rows[@]}"
}

case $KIND in
  pipe) pipe_case ;;
  device) device_case ;;
  *) fail "no such case" ;;
esac
exit 0
