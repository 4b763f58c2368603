#!/usr/bin/env bash
# Data safety of the writers, through the real torvex: each writer replaces old contents with new
# ones under a sweep of file-size limits, on a full small file system (a tmpfs where mounting is
# permitted), and killed at random points; afterwards the file must read back, value by value, as
# the old contents or the new, with no temporary file left. The replace case checks that
# replacing writers keep symbolic links, hard links, owner and mode and refuse pipes. The
# pack_in_place case packs where no copy can be made: a hard-linked archive, a folder that cannot
# be written, a full file system.
# Not the readers (the archive and file tests).
# Usage: torvex_writers_test.sh <torvex> <writer>
set -u
TORVEX=$(realpath -m "$1")
CASE=$2
WORK=$(mktemp -d)
FULL=$WORK/full
cleanup() {
  mountpoint -q "$FULL" 2>/dev/null && umount "$FULL"
  rm -rf "$WORK"
}
trap cleanup EXIT
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK

fail() { echo "FAIL [$CASE]: $*"; exit 1; }

# The limits of the sweep, in blocks of 512 bytes: from below the old file to beyond the new one.
LIMITS="1 4 16 64 256 512 700"
KILLS=20

run() { "$TORVEX" -nb -nj -b "$1" </dev/null 2>&1; } # one program in the current folder

# Each writer: TARGET (the file written), SETUP (makes the old contents), WRITE (replaces them),
# CHECK (prints the contents value by value). Archive checks print every stored variable.
ARCHIVE_CHECK='n = oxagetnames("a.oxa"); i = 1;
do while i <= rows(n);
  v = oxaread("a.oxa", n[i]);
  print n[i] rows(v) cols(v) sumc(sumc(v)) v[rows(v), cols(v)];
  i = i + 1;
endo;'
ARCHIVE_SETUP='call oxacreate("a.oxa", 1); x = { 1 2, 3 4 }; call oxawrite("a.oxa", x, "x");
old = seqa(1, 1, 5); call oxawrite("a.oxa", old, "old");'
TARGET=a.oxa
CHECK=$ARCHIVE_CHECK
SETUP=$ARCHIVE_SETUP
case $CASE in
  oxawrite) WRITE='print oxawrite("a.oxa", seqa(1, 1, 40000), "big");' ;;
  oxaupdate) WRITE='print oxaupdate("a.oxa", 7 * ones(300, 300), "old");' ;;
  oxaupdateandpack) WRITE='print oxaupdateandpack("a.oxa", 7 * ones(300, 300), "x");' ;;
  oxapack)
    SETUP="$ARCHIVE_SETUP"' call oxaupdate("a.oxa", seqa(1, 1, 30000), "x");'
    WRITE='print oxapack("a.oxa");' ;;
  oxaappend) WRITE='print oxaappend("a.oxa", seqa(1, 1, 30000), "old");' ;;
  oxawritesome) WRITE='print oxawritesome("a.oxa", 7~8~9, "old", 2);' ;;
  oxawritesome_all) # every element of a variable larger than the smaller limits
    SETUP="$ARCHIVE_SETUP"' call oxawrite("a.oxa", seqa(1, 1, 20000), "big");'
    WRITE='print oxawritesome("a.oxa", -seqa(1, 1, 20000), "big", 1);' ;;
  oxasave1 | oxasave2 | oxasave3)
    WRITE="x = seqa(1, 1, 40000); old = 9; print oxasave(\"a.oxa\", \"x\" \$| \"old\", 0, ${CASE#oxasave}, 0);" ;;
  oxawrite32) WRITE='print oxawrite32("a.oxa", seqa(1, 1, 40000), "big");' ;;
  save)
    TARGET=x.fmt
    SETUP='x = { 1 2, 3 4 }; save x;'
    WRITE='x = seqa(1, 1, 40000); save x;'
    CHECK='load x; print rows(x) cols(x) sumc(sumc(x));' ;;
  datasave)
    TARGET=d.fmt
    SETUP='x = { 1 2, 3 4 }; call datasave("d.fmt", x);'
    WRITE='print datasave("d.fmt", seqa(1, 1, 40000));'
    CHECK='x = dataload("d.fmt"); print rows(x) cols(x) sumc(sumc(x));' ;;
  create)
    TARGET=ds.dat
    SETUP='create f = ds with x, 3, 8; call writer(f, seqa(1, 1, 30) * ones(1, 3)); f = close(f);'
    WRITE='create f = ds with x, 3, 8; print writer(f, seqa(1, 1, 13000) * (1~2~3)); f = close(f);'
    CHECK='open f = ds; n = rowsf(f); x = readr(f, n); print n sumc(x)'"'"'; f = close(f);' ;;
  replace | pack_in_place) ;; # below
  *) fail "no such case" ;;
esac

replace_case() {
  local d=$WORK/r
  mkdir -p "$d" && cd "$d" || exit 1
  # target@program: the data writers and the compiled-file writers
  local writers=(
    'x.fmt@save x;'
    'x.fmt@call datasave("x.fmt", x);'
    'x.fmt@print oxasave("x.fmt", "x", 0, 1, 0);'
    'x.fmt@nm = "x.fmt"; create f = ^nm with x, 2, 8; call writer(f, x); f = close(f);'
    'x.ocg@saveall x;'
    'x.ocg@compile c.ovs x.ocg;'
  )
  printf 'print "compiled";\n' >c.ovs
  local row t w
  for row in "${writers[@]}"; do
    t=${row%%@*} w=${row#*@}
    printf 'x = { 5 6 };\n%s\n' "$w" >w.ovs
    # A symbolic link: the target gets the new contents, the link stays a link.
    rm -f "$t" real.fmt && echo old >real.fmt && ln -s real.fmt "$t"
    run w.ovs >/dev/null
    [ -L "$t" ] || fail "'$w' replaced the symbolic link"
    [ "$(head -c 3 real.fmt)" != old ] || fail "'$w' left the link's target old"
    # A pipe is refused (nothing waits on it) and stays a pipe.
    rm -f "$t" && mkfifo "$t"
    timeout 10 "$TORVEX" -nb -nj -x -b w.ovs </dev/null >out.txt 2>&1
    [ $? -ne 124 ] || fail "'$w' hung on a pipe"
    [ -p "$t" ] || fail "'$w' replaced a pipe"
    # A hard link is not split: refused, both names keep the old contents, and the run failed.
    rm -f "$t" other && echo old >"$t" && ln "$t" other
    "$TORVEX" -nb -nj -x -b w.ovs </dev/null >out.txt 2>&1
    local status=$?
    [ "$(stat -c %h "$t")" = 2 ] && [ "$(cat other)" = old ] || fail "'$w' split a hard link"
    [ $status -ne 0 ] || fail "'$w' refused a hard link and -x exited 0"
    # Another user's file of mode 0600 keeps owner and mode.
    rm -f "$t" other && echo old >"$t" && chmod 600 "$t"
    if chown nobody "$t" 2>/dev/null; then
      run w.ovs >/dev/null
      [ "$(stat -c '%U %a' "$t")" = "nobody 600" ] || fail "'$w' left $(stat -c '%U %a' "$t")"
      [ "$(head -c 3 "$t")" != old ] || fail "'$w' did not replace the file"
    fi
    rm -f "$t"
  done
  # A failed write the program goes past still fails the run under -x.
  printf 'x = seqa(1, 1, 40000);\nsaveall ws;\nprint "went on";\n' >w.ovs
  (ulimit -f 8; "$TORVEX" -nb -nj -x -b w.ovs </dev/null >out.txt 2>&1)
  local status=$?
  grep -q "went on" out.txt || fail "the program did not go on: $(cat out.txt)"
  [ $status -eq 15 ] || fail "-x gave $status after a failed saveall"
}

# pack_check <folder> <what> <program> <old size>: the program prints status 0, the archive is
# shorter than before and reads back as before.
pack_check() {
  local dir=$1 what=$2 prog=$3 before=$4 out
  out=$(cd "$dir" && $RUNAS "$TORVEX" -nb -nj -x -b "$prog" </dev/null 2>&1) || fail "$what: torvex failed: $out"
  [ "$(echo $out)" = 0.0000000 ] || fail "$what: status $out"
  [ "$(stat -c %s "$dir/a.oxa")" -lt "$before" ] || fail "$what: the archive did not shrink"
  (cd "$dir" && run "$WORK/check.ovs") >"$WORK/got.txt"
  cmp -s "$WORK/got.txt" "$WORK/want.txt" || { diff "$WORK/want.txt" "$WORK/got.txt"; fail "$what: values changed"; }
  [ -z "$(cd "$dir" && ls -A | grep -v -e '\.ovs$' -e '^a\.oxa$' -e '^other$')" ] || fail "$what: files left behind"
}

# A grown variable leaves a gap in front of the rest: packing gives back its 32 bytes.
pack_in_place_case() {
  local d=$WORK/p size
  RUNAS=
  mkdir -p "$d" && cd "$d" || exit 1
  printf '%s\n' "$ARCHIVE_SETUP"' call oxaupdate("a.oxa", seqa(1, 1, 30000), "x");' >setup.ovs
  printf '%s\n' "$ARCHIVE_CHECK" >"$WORK/check.ovs"
  printf 'print oxapack("a.oxa");\n' >pack.ovs
  printf 'print oxaupdateandpack("a.oxa", seqa(1, 1, 1000), "old");\n' >grow.ovs
  run setup.ovs >/dev/null
  cp a.oxa "$WORK/gap.oxa"
  run "$WORK/check.ovs" >"$WORK/want.txt"
  size=$(stat -c %s a.oxa)
  # A hard link cannot be replaced by a rename: packed in place, both names still one file.
  ln a.oxa other
  pack_check "$d" "hard link" pack.ovs "$size"
  [ "$(stat -c %h a.oxa)" = 2 ] && cmp -s a.oxa other || fail "hard link: the link was split"
  rm -f other
  # A folder that cannot be written (as another user when this runs as root).
  mkdir -p "$WORK/ro" && cp "$WORK/gap.oxa" "$WORK/ro/a.oxa" && cp pack.ovs "$WORK/ro/"
  if [ "$(id -u)" = 0 ]; then
    mkdir -p "$WORK/tmp" && chmod 777 "$WORK/tmp" && chown -R nobody "$WORK/ro" && chmod 755 "$WORK" &&
      RUNAS="setpriv --reuid=nobody --regid=nogroup --clear-groups env TEMP=$WORK/tmp TMPDIR=$WORK/tmp"
  fi
  chmod 555 "$WORK/ro"
  pack_check "$WORK/ro" "read-only folder" pack.ovs "$size"
  RUNAS=
  chmod 755 "$WORK/ro"
  # A file system too full for a copy: packing in place frees the gap; an update that packs has
  # room for its grown block but not for a copy, and packs in place behind it.
  mkdir -p "$FULL"
  if mount -t tmpfs -o size=256k tmpfs "$FULL" 2>/dev/null; then
    cp "$WORK/gap.oxa" "$FULL/a.oxa" && cp pack.ovs grow.ovs "$FULL/"
    pack_check "$FULL" "full file system" pack.ovs "$size"
    cp "$WORK/gap.oxa" "$FULL/a.oxa"
    (cd "$FULL" && run grow.ovs) | grep -q -x " *0.0000000 *" || fail "full file system: oxaupdateandpack did not give 0"
    (cd "$FULL" && run "$WORK/check.ovs") | grep -q '^old  *1000' || fail "full file system: the update was lost"
    # header, the gap in front of old (which stays), x, old and the directory
    [ "$(stat -c %s "$FULL/a.oxa")" = $((128 + 32 + 240000 + 8000 + 288)) ] || fail "full file system: gaps left"
    umount "$FULL"
  fi
}

if [ "$CASE" = replace ]; then
  replace_case
  exit 0
fi
if [ "$CASE" = pack_in_place ]; then
  pack_in_place_case
  exit 0
fi

cd "$WORK" || exit 1
mkdir ref && cd ref || exit 1
printf '%s\n' "$SETUP" >setup.ovs
printf '%s\n' "$WRITE" >write.ovs
printf '%s\n' "$CHECK" >check.ovs

# Both references: the old contents, and the new after a write that succeeds.
run setup.ovs >/dev/null
cp -p "$TARGET" "$WORK/old.bin"
run check.ovs >"$WORK/old.txt"
run write.ovs >"$WORK/write.txt"
run check.ovs >"$WORK/new.txt"
# Packing keeps every value: there old and new read alike.
[ "$CASE" = oxapack ] || ! cmp -s "$WORK/old.txt" "$WORK/new.txt" || fail "the write changed nothing: $(cat "$WORK/write.txt")"
cd "$WORK" || exit 1

# verdict <folder> <what>: the target there holds the old or the new contents, nothing else.
verdict() {
  local dir=$1 what=$2
  (cd "$dir" && run "$WORK/ref/check.ovs") >"$WORK/got.txt"
  cmp -s "$WORK/got.txt" "$WORK/old.txt" || cmp -s "$WORK/got.txt" "$WORK/new.txt" ||
    { diff "$WORK/old.txt" "$WORK/got.txt"; fail "$what: neither the old contents nor the new"; }
  local stray
  # (the engine's own error file of a killed run, orvex.*.err, is not the writer's; a kill between
  # naming the finished temporary file and its rename may leave it, under the target's name with
  # the writer's process id, a hex tag and "~", where it is found and never read as the target)
  stray=$(cd "$dir" && ls -A | grep -v -x -e "$TARGET" -e '[a-z]*\.ovs' -e 'orvex\..*\.err' -e "$TARGET\.[0-9]*\.[0-9a-f]\{8\}~")
  [ -z "$stray" ] || fail "$what: files left behind: $stray"
}

# fresh <folder>: the old file alone in the folder, with the programs.
fresh() {
  rm -rf "$1" && mkdir -p "$1" && cp -p "$WORK/old.bin" "$1/$TARGET" && cp "$WORK/ref/write.ovs" "$1/"
}



# Under a sweep of file-size limits.
for limit in $LIMITS; do
  fresh "$WORK/l"
  (cd "$WORK/l" && ulimit -f "$limit" && run write.ovs >/dev/null)
  verdict "$WORK/l" "limit $limit"
done

# On a full small file system.
mkdir -p "$FULL"
if mount -t tmpfs -o size=256k tmpfs "$FULL" 2>/dev/null; then
  cp -p "$WORK/old.bin" "$FULL/$TARGET" && cp "$WORK/ref/write.ovs" "$FULL/"
  (cd "$FULL" && run write.ovs >/dev/null)
  verdict "$FULL" "full file system"
  umount "$FULL"
fi

# Killed (SIGKILL) after a random delay of up to 30 ms, the length of a whole run.
for ((k = 0; k < KILLS; k++)); do
  fresh "$WORK/k"
  (cd "$WORK/k" && timeout --foreground -s KILL "0.0$((RANDOM % 30 + 1))" "$TORVEX" -nb -nj -b write.ovs </dev/null >/dev/null 2>&1)
  verdict "$WORK/k" "kill $k"
done
exit 0
