#!/usr/bin/env bash
# Checks the include rules of kernel/README.md on the #include lines of the tree: the kernel's
# directions and the console's few headers.
# Usage: scripts/check-deps.sh [ROOT]   (ROOT: the tree to check, this checkout by default)
# Prints one line per include that breaks a rule and exits 1 when there is any, else 0.
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
[ -d "$ROOT/kernel" ] || { echo "check-deps: no kernel folder under $ROOT" >&2; exit 2; }

# Libraries of our own: they include nothing of the interpreter.
LIBRARIES=" dynlib hashpool linalgkit palettes rsbridge sparselib "
# The bottom of the interpreter: they include each other and the libraries only.
BOTTOM=" core state "
# Headers from outside the kernel that every part of it may include: the plain graph records,
# the one header of the graph library on the kernel's include path.
OUTSIDE=" plotcore/graphrecords.h "

# Headers above the bottom that the bottom still includes, each with its reason.
# Temporary: the value release, copy and listing of structures and the structure table reach into
# their owner until the structure records are rebuilt.
BOTTOM_ALLOWED=" compiler/structcopy.h compiler/structdef.h compiler/structtable.h compiler/structvalue.h "

# What the console may include besides its own headers.
CONSOLE_GRANTED=" engine/orvex.h engine/consoleapi.h "
# The graph library's header: the console program chooses the graph library it links.
CONSOLE_GRANTED+=" guigraph.h "

violations=0
report() {
    echo "$1: $2 may not include \"$3\"" >&2
    violations=$((violations + 1))
}

BOTTOM_ALLOWED=" $(echo $BOTTOM_ALLOWED) " # one space between names

# Each quoted include with a folder, as file:line:header, in every source and header of the kernel.
while IFS=: read -r file line header; do
    rel=${file#"$ROOT"/}
    dir=${rel#kernel/}
    dir=${dir%%/*}
    target=${header%%/*}
    [ "$target" = "$dir" ] && continue
    [[ "$OUTSIDE" == *" $header "* ]] && continue
    if [[ "$LIBRARIES" == *" $dir "* ]]; then
        [[ "$LIBRARIES" == *" $target "* ]] || report "$rel:$line" "$dir" "$header"
    elif [[ "$BOTTOM" == *" $dir "* ]]; then
        [[ "$BOTTOM$LIBRARIES" == *" $target "* ]] && continue
        [[ "$BOTTOM_ALLOWED" == *" $header "* ]] || report "$rel:$line" "$dir" "$header"
    elif [ "$dir" != engine ]; then
        [ "$target" = engine ] && report "$rel:$line" "$dir" "$header"
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.def' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]+"' "$ROOT/kernel" |
         sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort)

# The console: each quoted include is one of its own headers or granted above.
if [ -d "$ROOT/console" ]; then
    while IFS=: read -r file line header; do
        rel=${file#"$ROOT"/}
        [[ "$CONSOLE_GRANTED" == *" $header "* ]] && continue
        [[ "$header" != */* && -f "$ROOT/console/$header" ]] && continue
        report "$rel:$line" console "$header"
    done < <(grep -rnE --include='*.h' --include='*.cpp' \
                 '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$ROOT/console" |
             sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort)
fi

if [ "$violations" -ne 0 ]; then
    echo "check-deps: $violations include(s) against the rules of kernel/README.md" >&2
    exit 1
fi
echo "check-deps: the include rules hold"
