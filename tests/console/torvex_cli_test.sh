#!/usr/bin/env bash
# Shell tests of the torvex binary: exit statuses, usage, batch failures, piped sessions, menus.
# Usage: torvex_cli_test.sh <torvex> <case>
set -u
TORVEX=$1
CASE=$2
HERE=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK  # the default batch log lands here

fail() { echo "FAIL [$CASE]: $*"; exit 1; }

# expect_status <status> <command...>: runs the command, stdout to out.txt, stderr to err.txt.
expect_status() {
  local want=$1; shift
  "$@" >out.txt 2>err.txt </dev/null
  local got=$?
  [ "$got" -eq "$want" ] || { cat out.txt err.txt; fail "'$*' exited $got, expected $want"; }
}

contains() { grep -qF -- "$2" "$1" || { cat "$1"; fail "$1 lacks '$2'"; }; }
lacks() { ! grep -qF -- "$2" "$1" || { cat "$1"; fail "$1 holds '$2'"; }; }
# holds <file> <text>: the file holds the text, line ends and all.
holds() { local text; text=$(cat "$1"; echo .); [[ "$text" == *"$2"* ]] || { cat "$1"; fail "$1 lacks: $2"; }; }

# debug_view <program> <replies>: the program under the debugger, run to its last line, then the
# replies (debugger commands and viewer answers), q and quit; standard output in out.txt.
debug_view() {
  printf '%s' "$1" > view.ovs
  local last
  last=$(wc -l < view.ovs)
  printf 'debug view.ovs\ng %s\n%sq\nquit\n' "$last" "$2" | timeout 20 "$TORVEX" -nb >out.txt 2>err.txt
  local got=$?
  [ "$got" -eq 0 ] || { cat out.txt err.txt; fail "debug session exited $got"; }
}

# The viewers' element format with the initial settings.
cells() { local x; for x in "$@"; do printf '%14.6g ' "$x"; done; }

VIEW_PROMPT=$'\n ( Rows  Columns  Width  Precision  Format  #,#  Back  Quit ) [b] '
# A 10 x 10 matrix x whose element [i,j] is 10 (i-1) + j, built row by row.
TENS=$'r = {1 2 3 4 5 6 7 8 9 10};\nx = r;\ni = 2;\ndo while i <= 10;\n  x = x | (r + 10*(i-1));\n  i = i + 1;\nendo;\n'

case $CASE in
usage)
  # A lone "-" writes the usage on standard output and ends with 1.
  expect_status 1 "$TORVEX" -
  contains out.txt "Command line syntax:"
  contains out.txt "   -nj                # Suppress batch mode job info."
  lacks out.txt "Interactive commands:"
  lacks err.txt "Command line syntax:"
  lacks err.txt "unknown option"
  # A flag letter it does not know is named on standard error; the interactive commands' help
  # and then the usage go to standard output; the status is 1.
  for flag in -q -nz -bq; do
    expect_status 1 "$TORVEX" -nb $flag
    contains err.txt "torvex: unknown option $flag"
    lacks err.txt "Command line syntax:"
    holds out.txt $'Interactive commands:\n'
    [[ "$(cat out.txt)" == *"Interactive commands:"*"quit "*"Command line syntax:"*"-nj "* ]] ||
      { cat out.txt; fail "$flag: the help and then the usage are not on standard output"; }
  done
  # An unknown long option is named, with the usage, on standard error.
  expect_status 1 "$TORVEX" -nb --bogus
  contains err.txt "torvex: unknown option --bogus"
  contains err.txt "Command line syntax:"
  lacks out.txt "Command line syntax:"
  # The usage names the folder the default log really goes to.
  expect_status 1 "$TORVEX" -
  contains out.txt "temporary folder"
  # --help prints the commands and the usage and ends with 0; every flag the walk takes is named.
  expect_status 0 "$TORVEX" -nb --help
  contains out.txt "Interactive commands:"
  contains out.txt "Command line syntax:"
  contains out.txt "   -L logfile         # As -l, the log file started afresh."
  contains out.txt "   --help             # Print the interactive commands and this text."
  ;;
banner)
  expect_status 0 "$TORVEX" -b
  contains err.txt "ORVEX 25.0.1 (Apr 16 2025, 5386) 64-bit"
  for first in -nb -o -bo; do
    expect_status 0 "$TORVEX" $first -b
    lacks err.txt "ORVEX 25.0.1"
  done
  expect_status 0 "$TORVEX" -b -nb
  contains err.txt "ORVEX 25.0.1"
  ;;
compile_error)
  echo 'x = 1 +;' > bad.ovs
  echo 'system 9;' > nine.ovs
  expect_status 7 "$TORVEX" -nb -b -x bad.ovs nine.ovs
  contains err.txt "Operand missing"
  # Without -x the next program still runs: here it ends the process with its own code.
  expect_status 9 "$TORVEX" -nb -b bad.ovs nine.ovs
  expect_status 0 "$TORVEX" -nb -b bad.ovs
  expect_status 7 "$TORVEX" -nb -b -x -e 'x = 1 +;' -e 'system 4;'
  ;;
run_error)
  # Rows of two and three columns do not conform: the run fails, not the compile.
  expect_status 15 "$TORVEX" -nb -b -x -e 'x = (1~2) + (1~2~3);' -e 'system 4;'
  contains out.txt "Program execute failed"
  contains err.txt "Arguments not conformable"
  expect_status 0 "$TORVEX" -nb -b -e 'x = (1~2) + (1~2~3);'
  # Output and errors on one pipe keep the order in which the program made them.
  printf 'print 1;\nprint dttostr(1, 5);\n' >order.ovs
  "$TORVEX" -nb -nj -b order.ovs >both.txt 2>&1 </dev/null
  first=$(grep -n "1.0000000" both.txt | head -1 | cut -d: -f1)
  error=$(grep -n "Type mismatch" both.txt | head -1 | cut -d: -f1)
  [ -n "$first" ] && [ -n "$error" ] && [ "$first" -lt "$error" ] || { cat both.txt; fail "output after the error"; }
  ;;
end_stop)
  # A program that ends with end or stop has succeeded.
  printf 'end;\nsystem 3;\n' > ends.ovs
  printf 'stop;\nsystem 3;\n' > stops.ovs
  expect_status 0 "$TORVEX" -nb -b -x ends.ovs
  contains out.txt "Program terminated with END"
  expect_status 0 "$TORVEX" -nb -b -x stops.ovs
  contains out.txt "Program terminated with STOP"
  expect_status 0 "$TORVEX" -nb -b -x -e 'end;'
  expect_status 4 "$TORVEX" -nb -b -x -e 'stop;' -e 'system 4;'
  ;;
system)
  expect_status 4 "$TORVEX" -nb -b -e 'system 4;'
  expect_status 4 "$TORVEX" -nb -b -e 'system 4;' -e 'system 5;'
  expect_status 4 "$TORVEX" -nb -e 'system 4;'
  ;;
translate)
  # A program without dataloop blocks runs to its output through the translator.
  printf 'x = 1 + 2;\nprint x;\ns = "a;b"; print s;\nsystem 9;\n' > prog.ovs
  expect_status 9 "$TORVEX" -nb -nj -b -T prog.ovs
  printf '       3.0000000 \na;b\n' > want.txt
  cmp -s out.txt want.txt || { diff want.txt out.txt; fail "translated program output differs"; }
  # A failed translation is reported with its file and line and never run; -x exits with 3.
  printf 'dataloop indat outdat;\nmake;\nendata;\nsystem 9;\n' > bad.ovs
  expect_status 3 "$TORVEX" -nb -nj -b -x -T bad.ovs
  printf '%s\n' "$WORK/bad.ovs(2) : error V0374 : Invalid MAKE statement" \
    "File translation error: $WORK/bad.ovs" > want.txt
  cmp -s err.txt want.txt || { diff want.txt err.txt; fail "translation failure report differs"; }
  [ -s out.txt ] && fail "a failed translation printed program output"
  # Compile and run errors of a translated program name the user's file and line.
  printf 'x = 1;\n\nz = undefined_q + 1;\n' > cerr.ovs
  expect_status 7 "$TORVEX" -nb -nj -b -x -T cerr.ovs
  contains err.txt "cerr.ovs, line 3"
  printf 'x = 1;\n/* two\n   lines */\ny = ones(2,2) * ones(3,3);\n' > rerr.ovs
  expect_status 15 "$TORVEX" -nb -nj -b -x -T rerr.ovs
  contains err.txt "rerr.ovs, line 4"
  lacks err.txt "trans"
  expect_status 0 "$TORVEX" -nb -b -T bad.ovs
  expect_status 3 "$TORVEX" -nb -b -x -T nosuch.ovs
  contains err.txt "nosuch.ovs' : Couldn't open"
  # With the translator switched off again the program runs as written.
  expect_status 9 "$TORVEX" -nb -b -T -t prog.ovs
  ls "$WORK" | grep -q '^trans\|^ttmp_' && fail "a translator temporary file was left behind"
  true
  ;;
missing_file)
  # A program file that is not there is an error naming it, whatever its name holds.
  expect_status 7 "$TORVEX" -nb -b -x nosuch.ocg
  contains err.txt "File not found: nosuch.ocg"
  for name in 'a|b.ovs' 'a;b.ovs' 'a b.ovs' '#a|b|c.ovs' 'a$b.ovs' 'a"b.ovs' "a'b.ovs" 'a|b'; do
    expect_status 7 "$TORVEX" -nb -b -x "$name"
    contains err.txt "File not found '$name'"
  done
  # A folder of such a name is no program file either: the reason is given.
  mkdir 'x|y.ovs'
  expect_status 7 "$TORVEX" -nb -b -x 'x|y.ovs'
  contains err.txt "Couldn't open 'x|y.ovs': it is a folder"
  # Any file the system can open runs from the command line, whatever its name holds; inside a
  # program the statements' name rule stays.
  for name in 'a+b.ovs' 'a=b.ovs' 'a,b.ovs' 'p|q;r.ovs'; do
    printf 'print "ran %s";\n' "$name" >"$name"
    expect_status 0 "$TORVEX" -nb -b -x "$name"
    contains out.txt "ran $name"
  done
  printf '#include a+b.ovs\nprint "included";\n' >inc.ovs
  expect_status 7 "$TORVEX" -nb -b -x inc.ovs
  contains err.txt "Invalid filename 'a+b.ovs'"
  lacks out.txt "included"
  ;;
batch_log)
  # The first error output creates orvex.log.<pid> in the user's own folder of the temporary
  # folder; -l names another.
  OWN="$WORK/orvex-$(id -u)"
  expect_status 7 "$TORVEX" -nb -b -x -e 'x = 1 +;'
  ls "$OWN"/orvex.log.* >/dev/null 2>&1 || fail "no default batch log in the user's temporary folder"
  contains "$(ls "$OWN"/orvex.log.* | head -1)" "Operand missing"
  expect_status 7 "$TORVEX" -nb -b -x -l mine.log -e 'x = 1 +;'
  contains mine.log "Operand missing"
  echo old > gone.log
  expect_status 7 "$TORVEX" -nb -b -x -L gone.log -e 'x = 1 +;'
  lacks gone.log "old"
  # -L empties its log, never deletes: a link stays and its target is untouched; the log is never
  # a program file, so -l and -L leave one whole, and it is run as a program argument.
  echo keep > victim.txt
  ln -s victim.txt link.log
  expect_status 7 "$TORVEX" -nb -b -x -L link.log -e 'x = 1 +;'
  [ -L link.log ] || fail "-L removed a link it did not create"
  [ "$(cat victim.txt)" = keep ] || fail "-L wrote through a link"
  printf 'print "ran";\n' > prog.ovs
  for flag in -l -L; do
    expect_status 7 "$TORVEX" -nb -b -x $flag prog.ovs -e 'x = 1 +;'
    [ "$(cat prog.ovs)" = 'print "ran";' ] || fail "$flag changed the program file"
    contains out.txt "ran"
    contains err.txt "Program file not used as log file: prog.ovs"
  done
  # A clean run leaves no log, in the temporary folder or named; its job header goes to standard error.
  rm -f "$OWN"/orvex.log.*
  printf 'x = 1;\n' > job.ovs
  expect_status 0 "$TORVEX" -nb -b job.ovs
  ls "$OWN"/orvex.log.* "$WORK"/orvex.log.* >/dev/null 2>&1 && fail "a clean run left a batch log"
  contains err.txt "Job: job.ovs ( $WORK )"
  expect_status 0 "$TORVEX" -nb -b -l job.log job.ovs
  [ -e job.log ] && fail "a clean run created its named log"
  # The job header names the program and its folder, before the job's first error.
  printf 'x = 1;\nprint nosuch;\n' > job.ovs
  expect_status 0 "$TORVEX" -nb -b -l job.log job.ovs
  contains job.log "Job: job.ovs ( $WORK )"
  contains job.log "Undefined symbol"
  expect_status 0 "$TORVEX" -nb -b -nj -l nojob.log job.ovs
  [ ! -s nojob.log ] || lacks nojob.log "Job:"
  ;;
ended_logs)
  # The user's own folder is private (0700); a start removes from it this user's batch logs of
  # runs that ended more than a day ago, and no other file.
  OWN="$WORK/orvex-$(id -u)"
  expect_status 7 "$TORVEX" -nb -b -x -e 'x = 1 +;'
  [ "$(stat -c %a "$OWN")" = 700 ] || fail "the user's folder has mode $(stat -c %a "$OWN")"
  # Pids no process can have (pids stay below pid_max): a reaped child's could be taken again.
  old=$(cat /proc/sys/kernel/pid_max)
  recent=$((old + 1))
  kept=("orvex.log.$$" "orvex.log.${old}x" "orvex.log.$old.keep" "orvex.log.$recent")
  for f in "orvex.log.$old" "${kept[@]}"; do echo old >"$OWN/$f" && touch -d '2 days ago' "$OWN/$f"; done
  touch "$OWN/orvex.log.$recent"
  # The first run swept the folder: the next start within the hour does not look again.
  [ -f "$OWN/orvex.log.sweep" ] || fail "no sweep stamp after a start"
  expect_status 0 "$TORVEX" -nb -b -x -e 'x = 1;'
  [ -e "$OWN/orvex.log.$old" ] || fail "a start within the hour swept the folder again"
  touch -d '2 hours ago' "$OWN/orvex.log.sweep"
  expect_status 0 "$TORVEX" -nb -b -x -e 'x = 1;'
  [ ! -e "$OWN/orvex.log.$old" ] || fail "an ended run's old log is still there"
  for f in "${kept[@]}"; do [ -e "$OWN/$f" ] || fail "$f was removed"; done
  [ -e "$OWN/orvex.log.sweep" ] || fail "the sweep removed its own stamp"
  # A folder of that name that is not the user's own is never used: the log goes beside it.
  if [ "$(id -u)" = 0 ]; then
    mkdir -p "$WORK/h/orvex-0" && chown nobody "$WORK/h/orvex-0" && chmod 777 "$WORK/h/orvex-0"
    TEMP=$WORK/h TMPDIR=$WORK/h expect_status 7 "$TORVEX" -nb -b -x -e 'x = 1 +;'
    [ -z "$(ls -A "$WORK/h/orvex-0")" ] || fail "a log went into another user's folder"
    ls "$WORK"/h/orvex.log.* >/dev/null 2>&1 || fail "no log beside another user's folder"
  fi
  ;;
session)
  printf 'x = 1 + 2*3;\nprint x;\n\nprint "ab\\\ncd";\n\nx = (1~2) +\\\n (1~2~3);\n\nrun nosuch.ovs\n' \
    | "$TORVEX" -nb >out.txt 2>err.txt
  got=$?
  [ "$got" -eq 0 ] || fail "piped session exited $got"
  { printf '(orvex) > >        7.0000000 \n(orvex) > > abcd\n'
    printf '(orvex) > > Execute error for command: "x = (1~2) + (1~2~3);"\n(orvex) (orvex) \n'; } > want.txt
  cmp -s out.txt want.txt || { diff want.txt out.txt; fail "session output differs"; }
  contains err.txt "File not found: nosuch.ovs"
  contains err.txt "Arguments not conformable"
  # "run filename;" as the help writes it: the ";" and blanks after the name are not part of it.
  printf 'print "ran it";\n' > ranit.ovs
  printf 'run %s/ranit.ovs ; \n\nrun ranit.ovs;\n\n' "$PWD" | "$TORVEX" -nb >out.txt 2>err.txt || fail "run with ;"
  [ "$(grep -c 'ran it' out.txt)" -eq 2 ] || { cat out.txt err.txt; fail "run name;: the file did not run twice"; }
  lacks err.txt "File not found"
  # End of input inside a continued command runs the command, then quits.
  printf 'x = 1;\n' | "$TORVEX" -nb >out.txt 2>err.txt || fail "end of input in a continued command"
  printf 'x = 2;\nprint x*3;\n' | "$TORVEX" -nb >out.txt 2>err.txt || fail "end of input after a block"
  printf '(orvex) > > \n       6.0000000 \n' > want.txt
  cmp -s out.txt want.txt || { diff want.txt out.txt; fail "the block before the end of input did not run"; }
  printf 'QuIt\nsystem 3;\n' | "$TORVEX" -nb >out.txt 2>err.txt || fail "QuIt did not end with 0"
  printf 'system 2;\n\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 2 ] || fail "system 2 at the prompt"
  ;;
output_file)
  # output file = ... reset writes what print shows into the file; off stops it, on appends.
  printf 'output file = out1.txt reset;\nprint "into the file";\noutput off;\nprint "screen only";\noutput on;\nprint "appended";\noutput off;\n' > out.ovs
  expect_status 0 "$TORVEX" -nb -nj -b out.ovs
  printf 'into the file\r\nappended\r\n' > want.txt
  cmp -s out1.txt want.txt || { od -c out1.txt; fail "output file content differs"; }
  contains out.txt "screen only"
  ;;
delete)
  # delete -n x* removes every matching global without asking; nothing after it in the text runs.
  printf 'xa = 1; xb = "s"; y = 2;\n\ndelete -n x*; y = 5;\n\nprint y;\n\nprint xa;\n\nquit\n' \
    | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "delete session"
  contains out.txt "$(printf '%-33s%s' xa '    1,1       MATRIX                  Deleted...')"
  contains out.txt "$(printf '%-33s%s' xb '    1 char    STRING                  Deleted...')"
  contains out.txt "       2.0000000"
  lacks out.txt "       5.0000000"
  contains err.txt "Undefined symbol"
  # Asking: y deletes, n keeps, q stops.
  printf 'xa = 1; xb = 2; xc = 3;\n\ndelete x*\ny\nn\nq\nprint xb+xc;\n\nquit\n' | "$TORVEX" -nb >out.txt 2>err.txt
  contains out.txt "Command terminated."
  contains out.txt "       5.0000000"
  ;;
long_command)
  # A continued command beyond the limit is refused with a message; the loop goes on.
  python3 -c 'import sys; sys.stdout.write(("x = 1;" * 12000) + "\n\nquit\n")' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "long command"
  contains out.txt "Command longer than 65535 characters, ignored."
  ;;
config)
  printf 'config\n1\n1\n1\n\n\nCONFIG\n2\n6\n3\n\nq\nquit\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "config session"
  contains out.txt "========== Configuration Menu =========="
  contains out.txt "==================== Run Menu ===================="
  contains out.txt "================== Compile Menu =================="
  contains out.txt "Translator - [ Off ]"
  contains out.txt "$(printf '   %i - %-35.35s %s' 1 Translator '[ On ]')"
  contains out.txt "$(printf '   %i - %-35.35s %s' 6 'Compiler Trace' '[ Line ]')"
  # End of input inside a menu returns to the loop, which quits.
  printf 'config\n2\n' | "$TORVEX" -nb >out.txt 2>err.txt || fail "end of input in a menu"
  printf 'config\n4\n1abc\n\n\n' | "$TORVEX" -nb >out.txt 2>err.txt
  contains out.txt "Please enter selection [ Q ]: [Invalid] Please enter selection [ Q ]: "
  ;;
interrupt_pipe_wait)
  # One Ctrl+C breaks a read that waits on a pipe no program writes, whatever reads it: sent once
  # the program waits in the pipe's open (its thread sleeps in the kernel's wait for a writer).
  mkfifo p p.fmt p.fsr
  for read in 'f = fopen("p", "r");' 's = getf("p", 0);' 'load x = p;' 'load x[] = p;' 'load x[2,2] = p;' \
              'struct S { matrix m; }; struct S q; { q, c } = loadstruct("p", "S");'; do
    printf '%s\nprint "went on";\n' "$read" >w.ovs
    "$TORVEX" -nb -nj -x -b w.ovs </dev/null >out.txt 2>&1 &
    pid=$!
    waiting=0
    for ((i = 0; i < 200000 && !waiting; i++)); do
      grep -qx wait_for_partner /proc/$pid/task/*/wchan 2>/dev/null && waiting=1
      kill -0 $pid 2>/dev/null || break
    done
    [ $waiting -eq 1 ] || { kill -KILL $pid; fail "$read: never waited on the pipe: $(cat out.txt)"; }
    kill -INT $pid
    # a read that never breaks is ended after a bound
    timeout 60 tail --pid=$pid --sleep-interval=0.01 -f /dev/null || kill -KILL $pid
    wait $pid; got=$?
    [ $got -eq 15 ] || fail "$read: one Ctrl+C: exit $got: $(cat out.txt)"
    contains out.txt "User interrupt"
    lacks out.txt "went on"
    lacks out.txt "error V"
  done
  ;;
interrupt_pipe_waits)
  # Thread tasks waiting on pipes no program writes hold no other task up, and one Ctrl+C typed on
  # the terminal breaks every one of them: two tasks wait in the pipes' opens while a third reads
  # an ordinary file.
  mkfifo p1 p2
  echo plain >plain.txt
  printf '%s\n' 'threadbegin; s = getf("p1", 0); print "after p1"; threadend;' \
    'threadbegin; f = fopen("p2", "r"); print "after p2"; threadend;' \
    'threadbegin; s = getf("plain.txt", 0); print "read" s; threadend;' 'threadjoin; print "went on";' >w.ovs
  python3 "$HERE/ptyinterrupt.py" 2 read "$TORVEX" -nb -nj -x -b w.ovs >out.txt 2>&1
  got=$?
  [ $got -eq 15 ] || fail "one Ctrl+C: exit $got: $(cat out.txt)"
  contains out.txt "readplain"
  contains out.txt "User interrupt"
  lacks out.txt "after p"
  lacks out.txt "went on"
  ;;
interrupt)
  # Ctrl+C stops the running program: "User interrupt", and with -x status 15. No sleeps: the
  # program flushes "go" through cons before it loops, and the test waits for that line.
  for x in "" -x; do
    rm -f in out; mkfifo in out
    "$TORVEX" -nb -b $x -e 'print "go"; k = cons; do while 1; x = 1; endo;' <in >out 2>err.txt &
    pid=$!
    exec 3>in 4<out
    read -r -u 4 line
    [ "$line" = go ] || fail "no go line: $line"
    kill -INT "$pid"
    # The interrupt may end the wait in cons before this line arrives, and torvex with it.
    ( echo >&3 ) 2>/dev/null || true
    exec 3>&-
    cat <&4 >out.txt
    exec 4<&-
    wait "$pid"; got=$?
    want=0; [ -n "$x" ] && want=15
    [ "$got" -eq "$want" ] || fail "interrupted run exited $got, expected $want"
    contains out.txt "User interrupt"
  done
  # At the prompt Ctrl+C only shows the prompt again; the next command runs in full.
  rm -f in out; mkfifo in out
  "$TORVEX" -nb <in >out 2>err.txt &
  pid=$!
  exec 3>in 4<out
  read -r -n 8 -u 4 prompt
  kill -INT "$pid"
  # The signal may reach torvex before, during or after its read of this spare line; in every
  # case the prompt is drawn again after a newline, and only then does the command follow.
  printf '\n' >&3
  seen=""
  while [[ "$seen" != *$'\n(orvex) ' ]]; do
    IFS= read -r -d '' -n 1 -u 4 ch || fail "no prompt after Ctrl+C: $seen"
    seen+=$ch
  done
  printf 'print 5;\n\nquit\n' >&3
  exec 3>&-
  cat <&4 >out.txt
  exec 4<&-
  wait "$pid" || fail "session after Ctrl+C did not end with 0"
  contains out.txt "5.0000000"
  lacks out.txt "Command interrupted"
  ;;
con)
  # con reads a matrix from standard input into the assignment's target.
  printf '1\n2\n' | "$TORVEX" -nb -nj -b -e 'x = con(1,2); print x;' >out.txt 2>err.txt || fail "con run"
  contains out.txt "1.0000000        2.0000000"
  lacks err.txt "Opcode Not Defined"
  ;;
browse)
  # browse lists the definitions of the active libraries that match, numbered.
  printf 'mylib.src\n    alpha : proc : 1\n    alphabet : proc : 2\n    beta : proc : 3\n' > mylib.lcg
  printf 'proc alpha; endp;\n' > mylib.src
  printf 'library mylib;\n\nbrowse alph*\n\nquit\n' | "$TORVEX" -nb >out.txt 2>err.txt || fail "browse session"
  contains out.txt "   1. alpha"
  contains out.txt "   2. alphabet"
  lacks out.txt "beta"
  ;;
write_fail)
  # A program whose output cannot be written is stopped and reported; -x gives status 15. The
  # full disk is a file-size limit of 0 (SIGXFSZ ignored), not the machine's /dev/full; standard
  # error goes through a pipe, which the limit leaves alone.
  on_full_disk() { ( ulimit -f 0; trap '' XFSZ; exec "$TORVEX" "$@" 2>&3 ) 3>&1 >full.txt </dev/null | cat >err.txt; return "${PIPESTATUS[0]}"; }
  on_full_disk -nb -nj -b -x -e 'do while 1; print "line"; endo;'
  got=$?
  [ "$got" -eq 15 ] || { cat err.txt; fail "output to a full disk exited $got"; }
  contains err.txt "Write error: standard output:"
  on_full_disk -nb -nj -b -x -e 'print "short";'
  [ $? -eq 15 ] || fail "a short output lost at the end was not reported"
  # A closed pipe with SIGPIPE ignored (trap '' leaves it ignored in the child).
  ( trap '' PIPE; "$TORVEX" -nb -nj -b -x -e 'do while 1; print "line"; endo;' 2>err.txt </dev/null; echo $? >status.txt ) | head -c 1 >/dev/null
  [ "$(cat status.txt)" -eq 15 ] || { cat err.txt; fail "closed pipe exited $(cat status.txt)"; }
  contains err.txt "Write error: standard output:"
  ;;
stream_short_write)
  # A stream write that falls short under a file-size limit fails the run under -x, whatever the
  # program does with the count; a close whose write-out fails gives the system's error number
  # (27, file too large), never -1, which says there was nothing to close.
  printf 's = ftostrc(seqa(1, 1, 20000), "%%010.0lf");\nfh = fopen("o.txt", "w");\nprint fputst(fh, s);\nprint close(fh);\nprint "went on";\n' >many.ovs
  (trap '' XFSZ; ulimit -f 64; "$TORVEX" -nb -nj -x -b many.ovs </dev/null >out.txt 2>err.txt)
  got=$?
  [ "$got" -eq 15 ] || { cat out.txt err.txt; fail "a short fputst exited $got"; }
  contains out.txt "5957.0000"
  contains out.txt "went on"
  # said once a stream: by the write that fell short, not again by the close
  [ "$(grep -c "could not write file 'o.txt'" err.txt)" -eq 1 ] || { cat err.txt; fail "the short fputst was not said once"; }
  printf 'fh = fopen("o.txt", "w");\nprint fputs(fh, chrs(65 * ones(3000, 1)));\nprint close(fh);\nprint close(fh);\n' >one.ovs
  (trap '' XFSZ; ulimit -f 1; "$TORVEX" -nb -nj -x -b one.ovs </dev/null >out.txt 2>err.txt)
  got=$?
  [ "$got" -eq 15 ] || { cat out.txt err.txt; fail "a failed close exited $got"; }
  [ "$(tr -s ' \n' ' ' <out.txt)" = " 1.0000000 27.000000 -1.0000000 " ] || { cat out.txt; fail "fputs, close, close gave these"; }
  # the write that fails at the close is named with its reason, as a failed fputs is
  contains err.txt "Warning in 'close': could not write file 'o.txt': File too large"
  # A stream left open at the batch's end, or closed by closeall or end, loses its buffered rest
  # the same: named with the reason, and the batch fails.
  for ending in '' 'closeall;' 'end;'; do
    printf 'fh = fopen("/dev/full", "w");\nr = fputs(fh, "abc");\n%s\nprint "ran";\n' "$ending" >left.ovs
    "$TORVEX" -nb -nj -x -b left.ovs </dev/null >out.txt 2>err.txt
    got=$?
    [ "$got" -eq 15 ] || { cat out.txt err.txt; fail "a stream's lost rest at '${ending:-the end}' exited $got"; }
    contains err.txt "could not write file '/dev/full': it is a device, not a file"
  done
  # At the prompt the same at quit and at the end of input: named, and the session fails.
  for ending in 'quit' ''; do
    printf 'fh = fopen("/dev/full", "w");\nr = fputs(fh, "abc");\n\n%s\n' "$ending" | "$TORVEX" -nb -nj >out.txt 2>err.txt
    got=$?
    [ "$got" -eq 15 ] || { cat out.txt err.txt; fail "a stream's lost rest at '${ending:-the end of input}' exited $got"; }
    contains err.txt "could not write file '/dev/full': it is a device, not a file"
  done
  printf 'x = 1;\n\nquit\n' | "$TORVEX" -nb -nj >out.txt 2>err.txt || { cat out.txt err.txt; fail "a plain quit exited $?"; }
  ;;
log_warn)
  # A log that cannot be written is warned about once, on a line of its own.
  touch notadir
  expect_status 7 "$TORVEX" -nb -b -x -l notadir/log.txt -e 'x = 1 +;' -e 'y = 2 +;'
  contains err.txt "Cannot write to log file: notadir/log.txt: Not a directory"
  [ "$(grep -c 'Cannot write to log file' err.txt)" -eq 1 ] || { cat err.txt; fail "warned more than once"; }
  # A temporary folder that cannot be written: each message on its own line.
  TEMP=/proc TMPDIR=/proc expect_status 7 "$TORVEX" -nb -b -x -e 'x = 1 +;'
  grep -q '^Cannot write to log file: /proc/orvex.log.' err.txt || { cat err.txt; fail "no warning line of its own"; }
  grep 'Cannot write to log file' err.txt | grep -q 'Operand' && fail "messages run together"
  true
  ;;
unreadable)
  # A program or include file that cannot be read says why, not "File not found".
  mkdir adir
  expect_status 7 "$TORVEX" -nb -b -x adir
  contains err.txt "Couldn't open 'adir': it is a folder"
  lacks err.txt "File not found"
  printf '#include adir\nprint 1;\n' > inc.ovs
  expect_status 7 "$TORVEX" -nb -b -x inc.ovs
  contains err.txt "Couldn't open 'adir': it is a folder"
  # A device is named as one, with the quotes around the name alone.
  expect_status 7 "$TORVEX" -nb -b -x /dev/null
  contains err.txt "Couldn't open '/dev/null': it is a device, not a file"
  printf '#include /dev/null\n' > dev.ovs
  expect_status 7 "$TORVEX" -nb -b -x dev.ovs
  contains err.txt "Couldn't open '/dev/null': it is a device, not a file"
  printf 'run /dev/zero;\n' > rundev.ovs
  expect_status 0 "$TORVEX" -nb -b rundev.ovs
  contains err.txt "Couldn't open '/dev/zero': it is a device, not a file"
  printf 'print 1;\n' > secret.ovs
  chmod 000 secret.ovs
  if [ -r secret.ovs ]; then
    echo "skipped: permission case (secret.ovs stays readable for this user)"
  else
    expect_status 7 "$TORVEX" -nb -b -x secret.ovs
    contains err.txt "Permission denied"
  fi
  ;;
undefined_name)
  # A mistyped name fails its own compile once; the names it created are deleted again, so the
  # next command and the next batch program compile clean.
  printf 'x = undefinedthing + 1;\n\nprint 5;\n\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "session with a mistyped name"
  [ "$(grep -c "Undefined symbol" out.txt err.txt | awk -F: '{s += $2} END {print s}')" -eq 1 ] ||
    { cat out.txt err.txt; fail "Undefined symbol not reported exactly once"; }
  contains out.txt "5.0000000"
  printf 'x = undefinedthing + 1;\n' > bad.ovs
  printf 'print 7;\n' > good.ovs
  expect_status 0 "$TORVEX" -nb -nj -b bad.ovs good.ovs
  contains out.txt "7.0000000"
  [ "$(grep -c "Undefined symbol" err.txt)" -eq 1 ] || { cat err.txt; fail "batch pair: one report"; }
  ;;
failed_keeps_earlier)
  # A failed command deletes only the names it created: a procedure that an earlier command
  # defined, using a global of an earlier command, still runs.
  printf 'g = 2; proc (1) = f(a); retp(a*g); endp\nx = typoname + 1\nprint f(3)\nquit\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "session with a failed command"
  contains err.txt "Undefined symbol: 'typoname'"
  lacks err.txt "Undefined symbol: 'f'"
  contains out.txt "6.0000000"
  ;;
stray_byte)
  # A NUL byte before the end of the text fails the compile at its own line.
  printf 'print 1;\nprint 3\0;\nprint 4;\n' > nul.ovs
  expect_status 7 "$TORVEX" -nb -nj -b -x nul.ovs
  contains err.txt "nul.ovs, line 2"
  lacks out.txt "3.0000000"
  ;;
interrupt_loops)
  # Ctrl+C stops loops that assign nothing, in batch mode and under run at the prompt. Each
  # program flushes "go" and then loops, both on line 2, so the break is in line 2 whenever the
  # signal, which follows that line, arrives. A loop that ignores the signal is ended by
  # timeout, and the test fails on its status. timeout runs in the foreground: otherwise it
  # passes the signal on twice (to the program and to its group), which is a second Ctrl+C.
  for loop in 'do while 1; endo;' 'top: goto top;' 'for i(1,1e15,1); endfor;' \
              'for i(1,1e15,1); continue; endfor;' 'top: gosub sub; goto top; sub: return;'; do
    printf '\nprint /flush "go"; %s\n' "$loop" > loop.ovs
    rm -f out; mkfifo out
    timeout --foreground 60 "$TORVEX" -nb -b -x loop.ovs </dev/null >out 2>err.txt &
    pid=$!
    exec 4<out
    read -r -u 4 line
    [ "$line" = go ] || fail "$loop: no go line: $line"
    kill -INT "$pid"
    cat <&4 >out.txt
    exec 4<&-
    wait "$pid"; got=$?
    [ "$got" -eq 15 ] || fail "$loop: interrupted run exited $got, expected 15"
    contains out.txt "<Break in line 2>"
    contains out.txt "User interrupt"
  done
  printf '\nprint /flush "go"; do while 1; endo;\n' > loop.ovs
  rm -f in out; mkfifo in out
  timeout --foreground 60 "$TORVEX" -nb <in >out 2>err.txt &
  pid=$!
  exec 3>in 4<out
  printf 'run loop.ovs\n' >&3
  seen=""
  while [[ "$seen" != *$'go\n'* ]]; do
    IFS= read -r -d '' -n 1 -u 4 ch || fail "run at the prompt: no go line: $seen"
    seen+=$ch
  done
  kill -INT "$pid"
  printf 'print 5;\n\nquit\n' >&3
  exec 3>&-
  cat <&4 >out.txt
  exec 4<&-
  wait "$pid" || fail "session with an interrupted run did not end with 0"
  contains out.txt "<Break in line 2>"
  contains out.txt "5.0000000"
  ;;
debug_compile)
  # A compiled program's name is debugged as its source, cut before ".ocg"; a compile error
  # holds an empty program and goes back to the command loop, which still works.
  printf 'x = 1;\ny = 2;\n' > prog
  printf 'x = 1 +;\n' > bad.ovs
  printf 'debug prog.OCG\nq\ndebug bad.ovs\ndebug nosuch.ovs\nprint 7;\n\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug compile session"
  contains out.txt "Debugging source file: prog"
  contains out.txt "<mps>(1)::$PWD/prog"
  contains out.txt "User interrupt during line of execution 1"
  contains out.txt "bad.ovs compile error"
  contains out.txt "nosuch.ovs compile error"
  contains err.txt "Operand missing"
  contains out.txt "       7.0000000"
  ;;
debug_prompt)
  # The prompt shows the counter and, while repeat is on, the last n or s; an empty line only
  # lists again; a carriage return repeats the remembered command.
  printf 'x = 1;\ny = 2;\nproc f(a);\n  local b;\n  b = a * 2;\n  retp(b);\nendp;\nz = f(y);\nprint z;\n' > prog.ovs
  printf 'debug prog.ovs\nn\n\n-\nlb\ns 1\n+\n\r\nq\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug prompt session"
  grep -o '(DEBUG \[[0-9]*\] <[^>]*>) ' out.txt > prompts.txt
  printf '%s\n' '(DEBUG [1] <>) ' '(DEBUG [2] <n>) ' '(DEBUG [2] <n>) ' '(DEBUG [2] <>) ' '(DEBUG [2] <>) ' \
    '(DEBUG [3] <>) ' '(DEBUG [3] <s 1>) ' '(DEBUG [4] <s 1>) ' > want.txt
  cmp -s prompts.txt want.txt || { diff want.txt prompts.txt; fail "prompts differ"; }
  # lb prints its table and the next prompt comes without a listing
  contains out.txt "$(printf '(DEBUG [2] <>) No breakpoints\n(DEBUG [2] <>) ')"
  contains out.txt "f(5)::$PWD/prog.ovs"
  contains out.txt "->    5.   b = a * 2;"
  contains out.txt "User interrupt during line of execution 4"
  ;;
debug_break)
  # Every form of b, the tables of lb, a file outside the program, deletions, and a procedure
  # breakpoint that stops at every second call.
  printf 'proc f(a);\n  retp(a + 1);\nendp;\nx = f(1);\nx = f(x);\nx = f(x);\nx = f(x);\nprint x;\n' > prog.ovs
  printf 'w = 0;\n' > other.ovs
  printf 'debug prog.ovs\nb 7\nb prog.ovs\nb prog.ovs 8 3\nb f 2\nb prog.ovs ,, 3\nb\nb other.ovs 1\nlb\nd 7\nd\nlb\ng\ng\ng\ng\n' |
    "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug break session"
  { printf '%-32s  %6s  %6s\n' "Proc name" Period Count
    printf '%-32s  %6s  %6s\n' "$(printf -- '-%.0s' $(seq 32))" ------ ------
    printf '%-32s  %6d  %6d\n\n' f 2 0
    printf '%-50s  %6s  %6s  %6s\n' "File name" Line Period Count
    printf '%-50s  %6s  %6s  %6s\n' "$(printf -- '-%.0s' $(seq 50))" ------ ------ ------
    printf '%-50s  %6d  %6d  %6d\n' "$PWD/prog.ovs" 7 1 0 "$PWD/prog.ovs" 0 3 0 "$PWD/prog.ovs" 8 3 0 "$PWD/prog.ovs" 4 1 0
    printf '\n(DEBUG [1] <>) '; } > want.txt
  contains out.txt "$(cat want.txt)"
  contains out.txt "$(printf '(DEBUG [1] <>) \nFile not used by current program\n\n(DEBUG [1] <>) Proc name')"
  # after d 7 and d (the whole file) the line 8 and line 4 entries are left
  contains out.txt "$(printf '%-50s  %6d  %6d  %6d\n%-50s  %6d  %6d  %6d\n\n' "$PWD/prog.ovs" 8 3 0 "$PWD/prog.ovs" 4 1 0)"
  # g: line 4 again after the first call returns; g: the second call of f; g: the fourth call
  # (line 8 is never hit three times); g: the end
  [ "$(grep -o "f(2)::$PWD/prog.ovs" out.txt | wc -l)" -eq 2 ] || { cat out.txt; fail "f did not stop twice"; }
  contains out.txt "Program done after"
  ;;
debug_listing)
  # ll from a line, its next page, lp back a page; l sets the length for later listings and
  # later invocations.
  seq 1 70 | sed 's/.*/x = &;/' > big.ovs
  printf 'debug big.ovs\nll 40\nll\nlp\nl 10\nq\ndebug big.ovs\nll big.ovs 60\nq\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug listing session"
  awk '/^(->|  ) *[0-9]+\./ { if (!n) first = $0; n++ } /DEBUG/ { print n " " first; n = 0 }' out.txt > pages.txt
  at() { printf '%d   %5d. x = %d;\n' "$1" "$2" "$2"; }
  current() { printf '%d ->%5d. x = %d;\n' "$1" "$2" "$2"; }
  { current 30 1; at 30 40; at 1 70; at 30 40; current 10 1; current 10 1; at 10 60; } > want.txt
  cmp -s pages.txt want.txt || { diff want.txt pages.txt; fail "listing pages differ"; }
  contains out.txt "<mps>(55)::$PWD/big.ovs"
  contains out.txt "<mps>(85)::$PWD/big.ovs"
  ;;
debug_end)
  # The run's end messages; line breakpoints end with the invocation, procedure breakpoints
  # stay for the same program and go for another one.
  printf 'proc f(a);\n  retp(a + 1);\nendp;\nx = f(1);\nx = f(x);\nprint x;\n' > prog.ovs
  printf 'y = 1;\nz = (1~2) + (1~2~3);\nprint z;\n' > fails.ovs
  printf 'debug prog.ovs\nb f\nb 5\nq\ndebug prog.ovs\nlb\ng\ng\ng\ndebug fails.ovs\nlb\ng\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug end session"
  contains out.txt "User interrupt during line of execution 1"
  contains out.txt "$(printf '%-32s  %6d  %6d\n\n(DEBUG [1] <>) ' f 1 0)"
  lacks out.txt "File name"
  contains out.txt "       3.0000000"
  contains out.txt "Program done after 7 lines of execution"
  contains out.txt "No breakpoints"
  contains out.txt "Program abort during line of execution 2"
  contains err.txt "Arguments not conformable"
  ;;
debug_eof)
  # End of input at the debugger's prompt, after its help and inside a viewer is quit.
  printf 'x = 1;\ny = 2;\n' > prog.ovs
  for input in 'debug prog.ovs\n' 'debug prog.ovs\n?\n' 'debug prog.ovs\n?' 'debug prog.ovs\nn\nv x\n'; do
    printf "$input" | "$TORVEX" -nb >out.txt 2>err.txt
    [ $? -eq 0 ] || fail "end of input after '$input'"
    contains out.txt "User interrupt during line of execution"
  done
  contains out.txt "1x1 matrix x"
  printf 'debug prog.ovs\n?\n\nq\n' | "$TORVEX" -nb >out.txt 2>err.txt
  contains out.txt "   jx #       run to execution count #, not stopping at breakpoints"
  contains out.txt "               ======= Press <Enter> to resume ======= "
  ;;
debug_interrupt)
  # Ctrl+C at the debugger's prompt shows it again and the next command runs in full; Ctrl+C
  # during g ends the run as a user interrupt and returns to the command loop.
  printf 'x = 0;\nprint "go";\nk = cons;\ndo while 1;\n  x = 1;\nendo;\n' > loop.ovs
  rm -f in out; mkfifo in out
  "$TORVEX" -nb <in >out 2>err.txt &
  pid=$!
  exec 3>in 4<out
  upto() { # reads the output up to the given text; the command loop's prompt is too far
    local seen=""
    while [[ "$seen" != *"$1" ]]; do
      [[ "$seen" != *'(orvex) ' ]] || fail "back at the command loop before '$1': $seen"
      IFS= read -r -d '' -n 1 -u 4 ch || fail "no '$1' in: $seen"
      seen+=$ch
    done
  }
  upto '(orvex) '
  printf 'debug loop.ovs\n' >&3
  upto '(DEBUG [1] <>) '
  kill -INT "$pid"
  printf '\n' >&3
  upto $'\n'
  upto '(DEBUG [1] <>) '
  printf 'n\n' >&3
  upto '(DEBUG [2] <n>) '
  printf 'g\n\n' >&3 # the second line for cons
  upto $'go\n'
  kill -INT "$pid"
  upto 'User interrupt during line of execution '
  printf 'quit\n' >&3
  exec 3>&-
  cat <&4 >out.txt
  exec 4<&-
  wait "$pid" || fail "debug session after Ctrl+C did not end with 0"
  contains out.txt "(orvex) "
  ;;
debug_goto)
  # g to the n-th call of a procedure stops at a breakpoint first; j to a line counts the
  # breakpoint without stopping; x runs to a count; jx at or below the counter runs nothing; a
  # bare j runs to the next line of the current file.
  printf 'proc f(a);\n  retp(a + 1);\nendp;\nx = f(1);\nx = f(x);\nx = f(x);\nprint x;\n' > prog.ovs
  printf 'debug prog.ovs\nb 5\ng f 2\ng f 1\nj 6\nx 9\njx 3\nj\ng\n' | "$TORVEX" -nb >out.txt 2>err.txt
  [ $? -eq 0 ] || fail "debug goto session"
  grep -o '(DEBUG \[[0-9]*\] <>) [^:]*::' out.txt > stops.txt
  { for stop in '1 <mps>(4)' '1 <mps>(5)' '4 f(2)' '5 <mps>(6)' '7 <mps>(6)' '9 <mps>(6)' '9 <mps>(7)'; do
      printf '(DEBUG [%s] <>) %s::\n' "${stop%% *}" "${stop#* }"
    done; } > want.txt
  cmp -s stops.txt want.txt || { diff want.txt stops.txt; fail "stops differ"; }
  contains out.txt "Program done after 10 lines of execution"
  ;;
view_matrix)
  # Paging a large matrix: start row and column, beyond the end, zero; rows to display 0 and too many.
  debug_view "$TENS"$'print 0;\n' $'v x\n3,5\n20,20\n0\nr\n0\nr\n99\nb\n'
  holds out.txt $'\n10x10 matrix x from [1,1]:\n\n'"$(cells 1 2 3 4)"$'\n'"$(cells 11 12 13 14)"
  holds out.txt $'\n10x10 matrix x from [3,5]:\n\n'"$(cells 25 26 27 28)"$'\n'"$(cells 35 36 37 38)"
  holds out.txt $'\n10x10 matrix x from [10,10]:\n\n'"$(cells 100)"$'\n\n'"$VIEW_PROMPT"
  holds out.txt $'\n10x10 matrix x from [1,10]:\n\n'"$(cells 10)"$'\n'"$(cells 20)"
  holds out.txt $'Rows to display: [4] \n10x10 matrix x from [1,10]:\n\n'"$(cells 10)"$'\n\n'"$VIEW_PROMPT"
  all=$(for k in 10 20 30 40 50 60 70 80 90 100; do cells "$k"; echo; done)
  holds out.txt $'Rows to display: [1] \n10x10 matrix x from [1,10]:\n\n'"$all"$'\n\n'"$VIEW_PROMPT"
  ;;
view_values)
  # A scalar as 1x1, missing values and NaNs, characters with v$, and w/f kept for the next view.
  debug_view $'s = 5;\nm = {1 2 3};\nm[2] = error(0);\nn = 0/0;\nc = { "abc" "de" };\nprint 0;\n' \
    $'v s m n\nb\nb\nb\nv$ c\nb\nv s\nw\n8\nf\nx\ns\nb\nv s\nb\n'
  holds out.txt $'\n1x1 matrix s from [1,1]:\n\n'"$(cells 5)"$'\n\n'"$VIEW_PROMPT"
  holds out.txt $'\n1x3 matrix m from [1,1]:\n\n'"$(cells 1)        . $(cells 3)"$'\n\n'
  holds out.txt $'\n1x1 matrix n from [1,1]:\n\n        . \n\n'
  holds out.txt $'\n1x2 matrix c from [1,1]:\n\nabc             de              \n\n'
  holds out.txt $'Format of numeric field:  Decimal  Scientific  Auto  [A] Format of numeric field:  Decimal  Scientific  Auto  [A] '
  # Drawn after the format change and again in the next view of s.
  [ "$(grep -c '^5.000000e+00 $' out.txt)" -eq 2 ] || { cat out.txt; fail "the format did not hold for the next view"; }
  ;;
view_sparse)
  # Sparse listings from the n-th non-zero, and from a row and a column.
  debug_view $'y = { 1 0 2 0, 0 3 0 4, 5 0 6 0 };\nsparse matrix sp;\nsp = densetosp(y, 0);\nprint 0;\n' \
    $'v sp\n5\n2,3\nb\n'
  head=$'\n3x4 sparse matrix sp, 50.0% sparse, non-zero values from '
  line() { printf '  #%d %14.6g %8d %8d \n' "$@"; }
  holds out.txt "$head"$'[1,1]:\n\n'"$(line 1 1 1 1; line 2 2 1 3; line 3 3 2 2; line 4 4 2 4)"$'\n\n'
  holds out.txt "$head"$'#5:\n\n'"$(line 5 5 3 1; line 6 6 3 3)"$'\n\n'
  holds out.txt "$head"$'[2,3]:\n\n'"$(line 4 4 2 4; line 6 6 3 3)"$'\n\n'
  ;;
view_strings)
  # A long string-array element is cut with "+", a tab shows as <9>; a string is shown whole.
  debug_view $'sa = "abcdefghijklmnopqrstuvwxyz" $| "a\\tb";\ns = "hello world";\nprint 0;\n' $'v sa s\nb\n'
  holds out.txt $'\n2x1 string array sa from [1,1]:\n\n\'abcdefghijklmn+     \n\'a<9>b\'              \n\n'
  holds out.txt $'11 char string s:\n\nhello world\n\n'
  ;;
view_struct)
  # q inside a nested structure leaves every level and the next name is still viewed; b goes back one.
  debug_view $'struct inner { matrix q; string t; };\nstruct outer { matrix m; struct inner b; string s; };\nstruct outer f;\na = 1;\nprint 0;\n' \
    $'v f a\n2\nq\nb\nv f\n2\nb\nb\n'
  outer=$'\nstruct outer f\n   1. matrix        m\n   2. struct        inner b\n   3. string        s = \'\'\n\n ( #  Back  Quit ) [b] '
  inner=$'\nstruct inner b\n   1. matrix        q\n   2. string        t = \'\'\n\n ( #  Back  Quit ) [b] '
  holds out.txt "$outer$inner"$'\n1x1 matrix a from [1,1]:'
  holds out.txt "$outer$inner$outer(DEBUG"
  ;;
view_struct_scalar)
  # A scalar member shows the value stored in it, and its default 0 before any store.
  debug_view $'struct pt { scalar x; scalar y; matrix m; };\nstruct pt p;\np.x = 3;\nprint 0;\n' $'v p\nq\n'
  holds out.txt $'\nstruct pt p\n   1. scalar        x = 3\n   2. scalar        y = 0\n   3. matrix        m\n'
  ;;
view_end_of_input)
  # End of input at any viewer prompt quits the view; the session still ends.
  printf '%s' $'x = {1 2, 3 4};\nstruct foo { matrix m; };\nstruct foo f;\nprint 0;\n' > view.ovs
  for replies in $'v x\n' $'v x\nw\n' $'v x\nf\n' $'v x\nr\n' $'v f\n'; do
    printf 'debug view.ovs\ng 4\n%s' "$replies" | timeout 20 "$TORVEX" -nb >out.txt 2>err.txt
    got=$?
    [ "$got" -eq 0 ] || { cat out.txt err.txt; fail "end of input after '$replies' exited $got"; }
    [ "$(grep -c 'Back  Quit ) \[b\]' out.txt)" -eq 1 ] || { cat out.txt; fail "the viewer asked again after '$replies'"; }
  done
  ;;
compiled_program)
  # A program compiled at the prompt runs from its .ocg in a fresh session as its source does.
  printf 'x = { 1 2, 3 4 };\nproc (1) = sq(a);\n  retp(a .* a);\nendp;\nprint sq(x);\nprint "done";\n' > prog.orv
  expect_status 0 "$TORVEX" -nb -b prog.orv
  cp out.txt source.txt
  printf 'compile prog.orv\nquit\n' | timeout 20 "$TORVEX" -nb >session.txt 2>&1 || fail "compile session failed"
  [ -f prog.ocg ] || { cat session.txt; fail "compile wrote no prog.ocg"; }
  expect_status 0 "$TORVEX" -nb -b prog.ocg
  cmp -s out.txt source.txt || { diff source.txt out.txt; fail "the compiled program printed otherwise"; }
  ;;
*) fail "unknown case" ;;
esac
echo "ok [$CASE]"
