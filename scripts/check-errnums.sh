#!/usr/bin/env bash
# Lists what should name an error number through the ErrorNumber enum (base/errortable.h) but does not:
#  (a) file-local constants whose name reads as an error constant and whose value is a table number;
#  (b) bare table numbers handed to the error reporters, and table numbers returned negated.
# Exits 1 when anything is listed, 0 when nothing is, 2 when a place does not exist or holds no source.
#   scripts/check-errnums.sh [DIR|FILE ...]   the given places (default: the source folders of the tree)
#   scripts/check-errnums.sh --self-test      plants both kinds in a temporary folder and expects them
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TABLE=$ROOT/kernel/base/errortable.def

scan() {
  perl -e '
use strict; use warnings; use File::Find;
my $table = shift @ARGV;
my %inTable;
open(my $t, "<", $table) or die "check-errnums: cannot read $table\n";
while (<$t>) { $inTable{$1} = 1 if /^ORVEX_ERRTEXT\((\d+),/; }
close $t;

# Error reporters: the argument (from 0) that holds the error number.
my %reporter = (
  vmReportError => 2, vmRaiseError => 2, vmRaiseWarning => 2, StackWhackError => 4,
  vmIntrinsicError => 7, vmIntrinsicErrorf => 7, vmIntrinsicReportf => 5, vmTrapError => 6,
  reportMessageToFile => 6, compFail => 1, compError => 1, compReportError => 2,
  compReportWarning => 1, countError => 1, abortWith => 1, failFatal => 1, report => 1,
  failExpansion => 0, dlibReport => 1, engSetError => 0, engSetLastError => 0,
  engRecordBadHandle => 0, ORVEX_SetError => 0, ORVEX_ErrorText => 1,
  fail => -1,  # fail(err) or fail(context, err, ...)
);
# Names of the error-constant shape whose values are not error numbers.
my %notErrorNumber = map { $_ => 1 } qw(
  ERR_KIND_ERROR ERR_KIND_TRACEBACK ERR_KIND_INFO ERR_KIND_CONTINUATION ERR_KIND_NOTE
  ERR_REPORTS_PER_COUNTER ERR_TABLE_COUNT ENG_ERROR_COUNT ORVEX_ERROR_TEXT_LEN
  RES_ERROR TRANS_ERROR KIND_ERROR ENG_STOP_ERROR FBS_ERR_EXISTS ASG_PTR_GLOBAL ASG_PTR_LOCAL
);

sub errorShaped {
  my ($n) = @_;
  return 0 if $notErrorNumber{$n} || $n =~ /^(VM_INTERNAL_|SOLVE_TRAP_|LK_ERR_)/;
  return 1 if $n =~ /^(OPE|ASG)_/;
  return scalar grep { /^(E|ERR|ERROR|ERRNUM|SPERR|KERR|WARN)$/ } split /_/, $n;
}
sub tableNumber { my ($v) = @_; return $v >= 2 && $inTable{$v}; }

# Comments and the insides of strings and characters become blanks; lines stay where they are.
sub blank {
  my ($s) = @_;
  $s =~ s{(//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])*\x27)}{
    my $m = $1; my $q = substr($m, 0, 1);
    ($q eq "\"" || $q eq "\x27") ? $q . (" " x (length($m) - 2)) . $q : ($m =~ s/[^\n]/ /gr)
  }gse;
  return $s;
}

my $found = 0;
sub say { my ($file, $s, $pos, $what) = @_; my $line = 1 + (substr($s, 0, $pos) =~ tr/\n//);
          (my $shown = $file) =~ s{^\Q$ENV{ORVEX_CHECK_ROOT}\E/}{}; print "$shown:$line: $what\n"; $found++; }

my $paren; $paren = qr/\((?:[^()]++|(??{$paren}))*\)/;
sub topArgs {
  my ($inner) = @_; my @args; my $depth = 0; my $cur = "";
  for my $c (split //, $inner) {
    if ($c eq "," && $depth == 0) { push @args, $cur; $cur = ""; next; }
    $depth++ if $c =~ /[([{]/; $depth-- if $c =~ /[)\]}]/; $cur .= $c;
  }
  push @args, $cur; return @args;
}

sub checkFile {
  my ($file) = @_;
  open(my $fh, "<", $file) or return; local $/; my $raw = <$fh>; close $fh;
  my $s = blank($raw);
  while ($s =~ /^[ \t]*(?:static\s+)?(?:inline\s+)?(?:constexpr|const)\s+(?:std::)?(?:u?int(?:8|16|32|64)?_t|int|long|unsigned|short|ErrorNumber)\s+(\w+)\s*=\s*(\d+)\s*;/mg) {
    my ($n, $v, $p) = ($1, $2, $-[0]);
    say($file, $s, $p, "error number $v held in a constant of its own ($n)") if errorShaped($n) && tableNumber($v);
  }
  while ($s =~ /^[ \t]*#[ \t]*define[ \t]+(\w+)[ \t]+\(?(\d+)\)?[ \t]*$/mg) {
    my ($n, $v, $p) = ($1, $2, $-[0]);
    say($file, $s, $p, "error number $v held in a macro of its own ($n)") if errorShaped($n) && tableNumber($v);
  }
  # Negated results below 10 are the status codes of many helpers, not error numbers.
  while ($s =~ /\breturn\s+-\s*(\d+)\s*;/g) {
    say($file, $s, $-[0], "error number $1 returned as a bare number") if $1 >= 10 && tableNumber($1);
  }
  for my $name (keys %reporter) {
    while ($s =~ /(?<![\w.>:])\Q$name\E\s*($paren)/g) {
      my ($call, $p) = ($1, $-[0]);
      my @args = topArgs(substr($call, 1, -1));
      my $k = $reporter{$name};
      $k = @args == 1 ? 0 : 1 if $k < 0;
      next if $k >= @args;
      my $a = $args[$k];
      my @bare;
      push @bare, $1 if $a =~ /^\s*(\d+)\s*$/;
      push @bare, $1 while $a =~ /[?:]\s*(\d+)\s*(?=[:)]|$)/g;
      for my $v (@bare) {
        say($file, $s, $p, "error number $v handed to $name as a bare number") if tableNumber($v);
      }
    }
  }
}

my @files;
for my $place (@ARGV) {
  if (-d $place) {
    find({ no_chdir => 1, wanted => sub { push @files, $_ if -f $_ && /\.(cpp|h|inc)$/ } }, $place);
  } elsif (-f $place) { push @files, $place; }
  else { print STDERR "check-errnums: no such file or folder: $place\n"; exit 2; }
}
if (!@files) { print STDERR "check-errnums: no source files to check under @ARGV\n"; exit 2; }
checkFile($_) for sort @files;
exit($found ? 1 : 0);
' "$TABLE" "$@"
}
export ORVEX_CHECK_ROOT=$ROOT

selfTest() {
  local dir
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  cat >"$dir/planted.cpp" <<'EOF'
namespace {
constexpr int32_t E_NOMEM = 30;
}
int32_t f(ExecState* st, bool c) {
    if (c) return vmRaiseError(st, nullptr, 36, nullptr, 0, 0, nullptr, 0, nullptr);
    compFail(cp, c ? 276 : 8, p, 0, 0);
    return -30;
}
EOF
  cat >"$dir/clean.cpp" <<'EOF'
constexpr int32_t BUF_LEN = 30;              // a length, not an error number
constexpr int32_t VM_INTERNAL_SOMETHING = 204;
// compFail(cp, 8, p, 0, 0) in a comment
int32_t g(ExecState* st) {
    compFail(cp, ERR_SYNTAX, "compFail(cp, 8)", 0, 0);
    return vmRaiseError(st, nullptr, ERR_NOT_CONFORMABLE, nullptr, 0, 0, nullptr, 0, nullptr);
}
EOF
  local out status=0
  out=$(scan "$dir/planted.cpp") || status=$?
  local expect=("planted.cpp:2: error number 30 held in a constant of its own (E_NOMEM)"
                "planted.cpp:5: error number 36 handed to vmRaiseError as a bare number"
                "planted.cpp:6: error number 276 handed to compFail as a bare number"
                "planted.cpp:6: error number 8 handed to compFail as a bare number"
                "planted.cpp:7: error number 30 returned as a bare number")
  local e ok=1
  [ "$status" -eq 1 ] || { echo "self-test: planted file: exit $status, expected 1"; ok=0; }
  for e in "${expect[@]}"; do
    grep -qF "$e" <<<"$out" || { echo "self-test: not found: $e"; ok=0; }
  done
  [ "$(grep -c . <<<"$out")" -eq "${#expect[@]}" ] || { echo "self-test: unexpected findings:"; echo "$out"; ok=0; }
  if ! out=$(scan "$dir/clean.cpp"); then echo "self-test: clean file listed:"; echo "$out"; ok=0; fi
  [ "$ok" -eq 1 ] && echo "check-errnums self-test passed"
  [ "$ok" -eq 1 ]
}

if [ "${1:-}" = "--self-test" ]; then
  selfTest
  exit $?
fi
if [ $# -eq 0 ]; then
  set -- "$ROOT/kernel" "$ROOT/console" "$ROOT/sparselib" "$ROOT/plotcore" "$ROOT/tests" "$ROOT/bench"
fi
status=0
scan "$@" || status=$?
if [ "$status" -eq 0 ]; then
  echo "check-errnums: no file-local error numbers and no bare error numbers"
elif [ "$status" -eq 1 ]; then
  echo "check-errnums: use the ERR_... names of kernel/base/errortable.h for the places listed above" >&2
  exit 1
else
  exit "$status" # nothing was checked
fi
