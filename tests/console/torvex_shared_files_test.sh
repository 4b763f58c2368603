#!/usr/bin/env bash
# Files that several torvex processes write at once, and writers that cannot make their file:
# every process that exits 0 finds its data in the file afterwards, and a writer that could not
# write fails the run under -x. The processes start together at a gate (a lock the test holds
# until every one of them is waiting), so their writes overlap.
# Cases: h5sets (processes adding sets to one HDF5 file), h5append (rows appended through a
# handle while another process adds a set), h5append_busy (a second program's append handle on a
# file another one holds), output_append (processes appending printed lines
# to one output file), archive_open (archive writers given a read-only folder, a pipe and a
# device), h5long_path (HDF5 writers and readers on paths up to the system's limit),
# dataset_append (processes appending to one data set through handles), dataset_append_busy (a
# second program's append handle on a data set another one holds), append_twice (a second append
# handle on a data set or HDF5 set that the program appends to), asciiconv_append (asciiconv's
# APPEND runs beside each other and beside a torvex appender), asciiconv_replace_busy (a replacing
# asciiconv run beside a torvex append handle).
# Usage: torvex_shared_files_test.sh <torvex> <case> [<asciiconv>]
set -u
TORVEX=$(realpath -m "$1")
CASE=$2
ASCIICONV=$(realpath -m "${3:-asciiconv}")
WORK=$(mktemp -d)
MNT=$WORK/mnt
cleanup() {
  mountpoint -q "$MNT" 2>/dev/null && umount "$MNT"
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK

fail() { echo "FAIL [$CASE]: $*"; exit 1; }

# run <program file> [log]: torvex -x on the program, its output in the log; the exit status.
run() { timeout 120 "$TORVEX" -nb -nj -x -b "$1" </dev/null >"${2:-/dev/null}" 2>&1; }

# together <count> <function>: runs "function i" for i = 1..count at once, each in a process of
# its own started past the gate, and waits for them all; the status of process i in status.<i>.
together() {
  local n=$1 f=$2 i pids=()
  rm -f gate ready
  mkfifo ready
  exec 8<>ready 9>gate
  flock 9
  for ((i = 1; i <= n; i++)); do
    (
      exec 9>&-
      printf x >&8
      flock -s gate true
      exec 8>&-
      "$f" "$i"
      echo $? >"status.$i"
    ) &
    pids+=($!)
  done
  timeout 60 dd bs=1 count="$n" status=none <&8 >/dev/null || fail "the processes did not reach the gate"
  exec 9>&- 8>&-
  for i in "${pids[@]}"; do wait "$i"; done
}

# The message of a writer that found the file busy for too long.
BUSY='is being written by another program'

# checked <i> <log>: process i exited 0, or 15 with the busy message; 1 when it exited 0.
checked() {
  local s
  s=$(cat "status.$1")
  [ "$s" -eq 0 ] && return 0
  [ "$s" -eq 15 ] && grep -qF "$BUSY" "$2" && return 1
  fail "process $1 exited $s: $(cat "$2")"
}

case $CASE in
h5sets)
  # Twelve processes each add a set of their own to one file (h5create and h5write, two read-
  # modify-writes each), three rounds; a set whose process succeeded holds its values.
  N=12
  one() {
    printf 'call h5create("t.h5", "/s%d", 300|1); call h5write("t.h5", "/s%d", seqa(%d, 1, 300));\n' "$1" "$1" "$1" >"w$1.ovs"
    run "w$1.ovs" "w$1.log"
  }
  for round in 1 2 3; do
    rm -f t.h5
    printf 'call h5create("t.h5", "/base", 5|1); call h5write("t.h5", "/base", seqa(1, 1, 5));\n' >setup.ovs
    run setup.ovs setup.log || fail "setup: $(cat setup.log)"
    together $N one
    ok=0
    for ((i = 1; i <= N; i++)); do
      checked $i "w$i.log" || continue
      ok=$((ok + 1))
      printf 'x = h5read("t.h5", "/s%d"); print rows(x) sumc(x) x[1];\n' $i >c.ovs
      run c.ovs c.log || fail "round $round: set /s$i of a process that exited 0 cannot be read: $(cat c.log)"
      want=$(printf 'print 300 sumc(seqa(%d, 1, 300)) %d;\n' $i $i >w.ovs && "$TORVEX" -nb -nj -b w.ovs </dev/null)
      [ "$(cat c.log)" = "$want" ] || fail "round $round: set /s$i of a process that exited 0 reads '$(cat c.log)', not '$want'"
    done
    printf 'x = h5read("t.h5", "/base"); print sumc(x);\n' >c.ovs
    run c.ovs c.log && [ "$(tr -d ' \r\n' <c.log)" = "15.000000" ] || fail "round $round: /base lost: $(cat c.log)"
    [ $ok -gt 0 ] || fail "round $round: no process could write"
    ls t.h5.* 2>/dev/null && fail "round $round: copies left beside the file"
  done
  ;;
h5append)
  # One process appends 6 x 1000 rows through an append handle while another adds a set: each
  # that exits 0 finds its rows or its set.
  for round in 1 2 3; do
    rm -f t.h5
    printf 'inf = 1/0; call h5create("t.h5", "/s", inf|2);\n' >setup.ovs
    run setup.ovs setup.log || fail "setup: $(cat setup.log)"
    one() {
      if [ "$1" -eq 1 ]; then
        printf 'f = h5open("t.h5", "/s", "append"); i = 0; do while i < 6; i = i + 1; call writer(f, ones(1000, 2) * i); endo; f = close(f);\n' >w1.ovs
      else
        printf 'call h5create("t.h5", "/other", 5|1); call h5write("t.h5", "/other", seqa(1, 1, 5));\n' >w2.ovs
      fi
      run "w$1.ovs" "w$1.log"
    }
    together 2 one
    if checked 1 w1.log; then
      printf 'x = h5read("t.h5", "/s"); print rows(x) sumc(x);\n' >c.ovs
      run c.ovs c.log || fail "round $round: /s of the appender that exited 0 cannot be read: $(cat c.log)"
      [ "$(tr -s ' \r\n' ' ' <c.log)" = " 6000.0000 21000.000 21000.000 " ] || fail "round $round: /s holds $(cat c.log)"
    fi
    if checked 2 w2.log; then
      printf 'x = h5read("t.h5", "/other"); print sumc(x);\n' >c.ovs
      run c.ovs c.log && [ "$(tr -d ' \r\n' <c.log)" = "15.000000" ] || fail "round $round: /other lost: $(cat c.log)"
    fi
  done
  ;;
h5append_busy)
  # A second program's append handle on a file that another program's append handle holds waits
  # for it, as the by-name writers do, then says it is busy; the holder's rows are kept.
  printf 'inf = 1/0; call h5create("t.h5", "/s", inf|2);\n' >setup.ovs
  run setup.ovs setup.log || fail "setup: $(cat setup.log)"
  mkfifo ready gate
  printf '%s\n' 'f = h5open("t.h5", "/s", "append");' 'r = fopen("ready", "w"); call fputs(r, "held"); call close(r);' \
    'g = fopen("gate", "r"); s = fgets(g, 10); call close(g);' 'call writer(f, ones(2, 2)); f = close(f);' >holder.ovs
  printf 'f = h5open("t.h5", "/s", "append"); call writer(f, ones(3, 2)); f = close(f);\n' >second.ovs
  run holder.ovs holder.log &
  holder=$!
  [ "$(timeout 60 cat ready)" = held ] || fail "the holder did not open the file: $(cat holder.log)"
  run second.ovs second.log
  s=$?
  echo go >gate
  wait $holder || fail "the holder failed: $(cat holder.log)"
  [ $s -eq 15 ] && grep -qF "could not open file 't.h5': it is being written by another program" second.log ||
    fail "the second appender exited $s: $(cat second.log)"
  printf 'x = h5read("t.h5", "/s"); print rows(x);\n' >c.ovs
  run c.ovs c.log && [ "$(tr -d ' \r\n' <c.log)" = "2.0000000" ] || fail "the holder's rows: $(cat c.log)"
  ;;
output_append)
  # Eight processes append 2000 lines each to one output file: every line arrives.
  N=8
  LINES=2000
  one() {
    printf 'output file = out.txt on; i = 0; do while i < %d; i = i + 1; print "w%d"; endo; output off;\n' $LINES "$1" >"w$1.ovs"
    run "w$1.ovs" "w$1.log"
  }
  printf 'before\n' >out.txt
  together $N one
  for ((i = 1; i <= N; i++)); do
    [ "$(cat "status.$i")" -eq 0 ] || fail "process $i exited $(cat "status.$i"): $(cat "w$i.log")"
    got=$(grep -c "^w$i"$'\r'"\?$" out.txt)
    [ "$got" -eq $LINES ] || fail "$got of $LINES lines of process $i arrived ($(wc -c <out.txt) bytes in all)"
  done
  [ "$(head -1 out.txt)" = before ] || fail "the file's first line was overwritten"
  [ "$(wc -l <out.txt)" -eq $((N * LINES + 1)) ] || fail "$(wc -l <out.txt) lines in the file"
  ;;
archive_open)
  # An archive writer that cannot open or create its file fails the run under -x, whether the
  # program kept its status or threw it away with call.
  mkdir "$MNT" && mount -t tmpfs -o size=64k,ro tmpfs "$MNT" || fail "cannot mount a read-only tmpfs"
  mkfifo pipe
  FAILED=0
  for f in "$MNT/a.oxa" "$WORK/pipe" /dev/full; do
    for w in 'print oxacreate(F, 1);' 'call oxacreate(F, 1);' 'print oxawrite(F, 1, "x");' 'call oxawrite(F, 1, "x");' \
             'print oxawrite32(F, 1, "x");' 'call oxawrite32(F, 1, "x");'; do
      printf 'F = "%s"; %s print "after";\n' "$f" "$w" >w.ovs
      run w.ovs w.log
      s=$?
      # the program goes on (the status is its answer), the run fails at its end
      if [ $s -ne 15 ] || ! grep -q after w.log; then
        echo "'$w' on $f exited $s: $(cat w.log)"
        FAILED=1
      fi
    done
  done
  [ -p pipe ] || fail "the pipe was replaced"
  [ $FAILED -eq 0 ] || fail "a writer that wrote nothing passed"
  ;;
h5long_path)
  # HDF5 writers and readers on long paths: a folder chain of 200-character names, the file's
  # path 1020, 1023, 1040 and 4000 characters long, each written, extended and read back; a path
  # beyond the system's limit is an error, never a cut name. Just below the limit, where the
  # writer's copy beside the file would pass it, the path is written or refused as a path beyond
  # it is, the message whole.
  seg=$(printf 'd%.0s' $(seq 1 199))
  FAILED=0
  for len in 1020 1023 1040 4000 4085 4095 4200; do
    dir=$WORK
    while [ $(( ${#dir} + 201 + 10 )) -lt "$len" ]; do dir=$dir/$seg; done
    mkdir -p "$dir" 2>/dev/null
    pad=$((len - ${#dir} - 1 - 3))
    file=$dir/$(printf 'f%.0s' $(seq 1 $pad)).h5
    [ ${#file} -eq "$len" ] || fail "the path is ${#file} characters, not $len"
    printf 'F = "%s"; call h5create(F, "/x", 4|1); call h5write(F, "/x", seqa(1, 1, 4)); call h5writeAttribute(F, "/x", "a", 7); x = h5read(F, "/x"); a = h5readAttribute(F, "/x", "a"); print sumc(x) a;\n' "$file" >w.ovs
    run w.ovs w.log
    s=$?
    if [ "$len" -gt 4080 ] && [ "$len" -lt 4096 ] && [ $s -ne 0 ]; then
      grep -qx 'error V0553 : Path too long : h5create : 1st input' w.log ||
        { echo "a path of $len characters: exit $s: $(cut -c1-200 w.log)"; FAILED=1; }
      [ ! -e "$file" ] || { echo "a refused path of $len characters: the file is there"; FAILED=1; }
    elif [ "$len" -lt 4096 ]; then
      if [ $s -ne 0 ] || [ "$(tr -s ' \r\n' ' ' <w.log)" != " 10.000000 7.0000000 " ]; then
        echo "a path of $len characters: exit $s: $(cat w.log)"
        FAILED=1
      fi
      [ -s "$file" ] || { echo "a path of $len characters: the file is empty or missing"; FAILED=1; }
    else
      [ $s -eq 15 ] || { echo "a path of $len characters: exit $s: $(cat w.log)"; FAILED=1; }
    fi
    # nothing stray beside the file: a cut name would leave its copy under another name
    stray=$(find "$WORK" \( -name '*~' -o -name '*.h5.*' \) -printf '...%f\n' -delete | cut -c1-3,190-)
    [ -z "$stray" ] || { echo "a path of $len characters left: $stray"; FAILED=1; }
    [ "$len" -lt 4096 ] || grep -q "Path too long" w.log || { echo "a path of $len characters: $(cat w.log)"; FAILED=1; }
  done
  [ $FAILED -eq 0 ] || fail "long paths"
  ;;
dataset_append | asciiconv_append)
  # Processes append at once to one data set of 10 rows, three rounds: torvex programs writing 20
  # x 50 rows through one handle each, or (asciiconv_append) two asciiconv APPEND runs of 300,000
  # rows and a torvex program. Every process that exits 0 finds all its rows, marked by its number
  # in the first column; the header counts the rows the file holds.
  one() {
    if [ "$CASE" = dataset_append ] || [ "$1" -eq 3 ]; then
      printf 'open f = e for append; i = 0; do while i < 20; i = i + 1; call writer(f, ones(50, 2) * %d); endo; f = close(f);\n' "$1" >"w$1.ovs"
      run "w$1.ovs" "w$1.log"
    else
      timeout 120 "$ASCIICONV" "a$1.cmd" -noc >"w$1.log" 2>&1
      local s=$?
      # asciiconv's failure to get the lock is its fatal status with the busy message
      [ $s -eq 255 ] && grep -qF "$BUSY" "w$1.log" && return 15
      return $s
    fi
  }
  if [ "$CASE" = dataset_append ]; then N=2; WANT=(0 1000 1000); else N=3; WANT=(0 300000 300000 1000); fi
  for k in 1 2; do
    awk -v k=$k 'BEGIN { for (j = 1; j <= 300000; j++) print k, j }' >"in$k.txt"
    printf 'INPUT in%d.txt; OUTPUT e; APPEND; INVAR x y;\n' $k >"a$k.cmd"
  done
  printf '%s\n' 'open f = e; n = rowsf(f); x = readr(f, n); f = close(f);' \
    'print n; i = 0; do while i < 3; i = i + 1; print sumc(x[., 1] .== i); endo;' >c.ovs
  for round in 1 2 3; do
    rm -f e.dat
    printf 'create f = e with x, 2, 8; call writer(f, zeros(10, 2)); f = close(f);\n' >setup.ovs
    run setup.ovs setup.log || fail "setup: $(cat setup.log)"
    together $N one
    run c.ovs c.log || fail "round $round: the data set cannot be read: $(cat c.log)"
    grep -q WARNING c.log && fail "round $round: $(cat c.log)"
    read -r -d '' n c1 c2 c3 < <(tr -s ' \r\n' '\n' <c.log | grep . | awk '{ printf "%d\n", $1 }')
    got=("$n" "$c1" "$c2" "$c3")
    total=10
    for ((i = 1; i <= N; i++)); do
      checked $i "w$i.log" || { [ "${got[$i]}" -eq 0 ] || fail "round $round: a process that failed left rows"; continue; }
      [ "${got[$i]}" -eq "${WANT[$i]}" ] || fail "round $round: ${got[$i]} of ${WANT[$i]} rows of process $i arrived"
      total=$((total + WANT[i]))
    done
    [ "$n" -eq $total ] || fail "round $round: the header counts $n rows, $total were written"
    ls out_asciiconv-* 2>/dev/null && fail "round $round: working files left"
  done
  ;;
dataset_append_busy | asciiconv_replace_busy)
  # A program holds an append handle on a data set while a second program's append handle (or a
  # replacing asciiconv run) comes: the second waits for it, then says it is busy and changes
  # nothing; the holder's rows are kept and counted.
  printf 'create f = e with x, 2, 8; call writer(f, zeros(10, 2)); f = close(f);\n' >setup.ovs
  run setup.ovs setup.log || fail "setup: $(cat setup.log)"
  mkfifo ready gate
  printf '%s\n' 'open f = e for append;' 'r = fopen("ready", "w"); call fputs(r, "held"); call close(r);' \
    'g = fopen("gate", "r"); s = fgets(g, 10); call close(g);' 'call writer(f, ones(2, 2)); f = close(f);' >holder.ovs
  run holder.ovs holder.log &
  holder=$!
  [ "$(timeout 60 cat ready)" = held ] || fail "the holder did not open the file: $(cat holder.log)"
  if [ "$CASE" = dataset_append_busy ]; then
    printf 'open f = e for append; call writer(f, ones(3, 2) * 2); f = close(f);\n' >second.ovs
    run second.ovs second.log
    s=$?
    want="could not open file 'e.dat': it is being written by another program"
    [ $s -eq 15 ] && grep -qF "$want" second.log
  else
    printf '2 1\n2 2\n' >in.txt
    printf 'INPUT in.txt; OUTPUT e; INVAR x y;\n' >r.cmd
    timeout 120 "$ASCIICONV" r.cmd -noc >second.log 2>&1
    s=$?
    [ $s -ne 0 ] && grep -q "^ASCIICONV - Can't replace .*/e\.dat: it is being written by another program$" second.log
  fi
  refused=$?
  echo go >gate
  wait $holder || fail "the holder failed: $(cat holder.log)"
  [ $refused -eq 0 ] || fail "the second writer exited $s: $(cat second.log)"
  printf 'open f = e; n = rowsf(f); x = readr(f, n); print n sumc(x[., 1]);\n' >c.ovs
  run c.ovs c.log || fail "the data set cannot be read: $(cat c.log)"
  [ "$(tr -s ' \r\n' ' ' <c.log)" = " 12.000000 2.0000000 " ] || fail "the holder's rows: $(cat c.log)"
  ;;
append_twice)
  # A second handle in one program that would append beside its own writing handle of a data set
  # or HDF5 set (also named without its '/') is refused naming the file, and the program ends
  # there; the rows the first handle wrote all arrive and are counted. An append handle on another
  # set of the same HDF5 file stays allowed.
  FAILED=0
  while IFS='|' read -r open1 open2 verdict check want; do
    rm -f e.dat t.h5
    printf '%s\n' 'create f = e with x, 2, 8; call writer(f, zeros(10, 2)); f = close(f);' \
      'inf = 1/0; call h5create("t.h5", "/s", inf|2); call h5create("t.h5", "/u", inf|2);' >setup.ovs
    run setup.ovs setup.log || fail "setup: $(cat setup.log)"
    printf '%s\n' "$open1" 'call writer(f, ones(100, 2));' "$open2" 'call writer(g, ones(50, 2) * 2);' 'g = close(g);' \
      'f = close(f);' 'print "end";' >w.ovs
    run w.ovs w.log
    s=$?
    if [ "$verdict" = refused ]; then
      [ $s -ne 0 ] && grep -qF "this program has it open for" w.log && ! grep -q '^end' w.log ||
        { echo "'$open2' after '$open1' exited $s: $(cat w.log)"; FAILED=1; continue; }
    else
      [ $s -eq 0 ] || { echo "'$open2' after '$open1' exited $s: $(cat w.log)"; FAILED=1; continue; }
    fi
    printf '%s\n' "$check" >c.ovs
    run c.ovs c.log
    [ "$(tr -s ' \r\n' ' ' <c.log)" = "$want" ] || { echo "'$open2' after '$open1': the file holds $(cat c.log)"; FAILED=1; }
  done <<'CASES'
open f = e for append;|open g = e for append;|refused|open f = e; print rowsf(f);| 110.00000 
open f = e for append;|open g = e for update;|refused|open f = e; print rowsf(f);| 110.00000 
open f = e for update;|open g = e for append;|refused|open f = e; print rowsf(f);| 100.00000 
f = h5open("t.h5", "/s", "append");|g = h5open("t.h5", "/s", "append");|refused|print rows(h5read("t.h5", "/s"));| 100.00000 
f = h5open("t.h5", "/s", "append");|g = h5open("t.h5", "s", "update");|refused|print rows(h5read("t.h5", "/s"));| 100.00000 
f = h5open("t.h5", "/s", "append");|g = h5open("t.h5", "/u", "append");|allowed|print rows(h5read("t.h5", "/s")) rows(h5read("t.h5", "/u"));| 100.00000 50.000000 
CASES
  [ $FAILED -eq 0 ] || fail "second append handles"
  ;;
*) fail "unknown case" ;;
esac
echo "PASS [$CASE]"
