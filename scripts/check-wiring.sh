#!/usr/bin/env bash
# Lists the places of the desktop's code that reach a method or an object by a name in a string,
# where a typed call, a member-function connection or the registry's typed look-up belongs:
#  (a) SIGNAL() and SLOT() connections;
#  (b) QMetaObject::invokeMethod by a method name (the typed forms pass a lambda or &Class::member);
#  (c) objectRegistry() outside framework/objectregistry.*, which is a look-up by class-name string
#      (registeredObject<T>() and registeredInterface<T>() are the typed ones).
# Prints "file:line: what" per place and exits 1 when there is any, 0 when there is none, 2 when a
# given folder does not exist or holds no source.
#   scripts/check-wiring.sh [DIR ...]      the given folders (default: QTgui/src of this tree)
#   scripts/check-wiring.sh --self-test    plants one of each kind in a temporary folder and expects them
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

scan() {
    perl -e '
use strict; use warnings; use File::Find;
my $found = 0;
my @files;
for my $place (@ARGV) {
    if (!-e $place) { print STDERR "check-wiring: no such file or folder: $place\n"; exit 2; }
}
find({ wanted => sub { push @files, $File::Find::name if -f && /\.(h|cpp|def)$/ }, no_chdir => 1 }, @ARGV);
if (!@files) { print STDERR "check-wiring: no sources to check under @ARGV\n"; exit 2; }
for my $file (sort @files) {
    open(my $in, "<", $file) or die "check-wiring: cannot read $file\n";
    local $/;
    my $text = <$in>;
    close $in;
    my $lineOf = sub { my ($at) = @_; return 1 + (substr($text, 0, $at) =~ tr/\n//); };
    while ($text =~ /\b(SIGNAL|SLOT)\s*\(/g) {
        printf "%s:%d: %s() connection\n", $file, $lineOf->($-[0]), $1;
        $found++;
    }
    while ($text =~ /\binvokeMethod\s*\(\s*[^,()]+(?:\([^()]*\))?\s*,\s*(?![\[&\s])/g) {
        printf "%s:%d: invokeMethod by name\n", $file, $lineOf->($-[0]);
        $found++;
    }
    next if $file =~ m{(^|/)framework/objectregistry\.(h|cpp)$};
    while ($text =~ /\bobjectRegistry\s*\(\s*\)/g) {
        printf "%s:%d: registry look-up by class name\n", $file, $lineOf->($-[0]);
        $found++;
    }
}
exit($found ? 1 : 0);
' "$@"
}

self_test() {
    local dir
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' RETURN
    mkdir -p "$dir/planted" "$dir/clean/framework"
    cat >"$dir/planted/a.cpp" <<'EOF'
void f(QObject* a, QObject* b)
{
    QObject::connect(a, SIGNAL(done()), b, SLOT(finish()));
    QMetaObject::invokeMethod(b, "finish");
    QMetaObject::invokeMethod(b,
                              slotName, Qt::QueuedConnection);
    QObject* page = objectRegistry().value(QStringLiteral("EditorWindow"));
}
EOF
    cat >"$dir/clean/b.cpp" <<'EOF'
void g(Page* page)
{
    QObject::connect(page, &Page::done, page, &Page::finish);
    QMetaObject::invokeMethod(page, [page] { page->finish(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(page, &Page::finish, Qt::QueuedConnection);
    auto* editor = registeredObject<EditorWindow>();
}
EOF
    cat >"$dir/clean/framework/objectregistry.cpp" <<'EOF'
QMap<QString, QObject*>& objectRegistry();
EOF
    local out
    if out=$(scan "$dir/planted"); then
        echo "check-wiring self-test: the planted places passed" >&2
        return 1
    fi
    local expected="$dir/planted/a.cpp:3: SIGNAL() connection
$dir/planted/a.cpp:3: SLOT() connection
$dir/planted/a.cpp:4: invokeMethod by name
$dir/planted/a.cpp:5: invokeMethod by name
$dir/planted/a.cpp:7: registry look-up by class name"
    if [ "$out" != "$expected" ]; then
        printf 'check-wiring self-test: expected\n%s\ngot\n%s\n' "$expected" "$out" >&2
        return 1
    fi
    if ! out=$(scan "$dir/clean"); then
        printf 'check-wiring self-test: the typed forms were listed:\n%s\n' "$out" >&2
        return 1
    fi
    echo "check-wiring self-test: passed"
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
    exit
fi
[ $# -gt 0 ] || set -- "$ROOT/QTgui/src"
scan "$@"
