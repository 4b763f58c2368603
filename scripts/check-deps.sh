#!/usr/bin/env bash
# Checks the include rules of kernel/README.md on the #include lines of the tree: the kernel's
# directories in their declared order, the console's few headers, and the host programs (desktop,
# viewers, tools, package tool) that see the kernel only through the embedding interface.
# Usage: scripts/check-deps.sh [ROOT]   (ROOT: the tree to check, this checkout by default)
# Prints the order it checked, one line per include that breaks a rule, and exits 1 when there is
# any, else 0. The order is the line "order: ..." of kernel/README.md, bottom first: a directory
# may include only itself and the directories before it, so the include graph has no cycle.
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
[ -d "$ROOT/kernel" ] || { echo "check-deps: no kernel folder under $ROOT" >&2; exit 2; }

ORDER=$(sed -n 's/^order: *//p' "$ROOT/kernel/README.md" | head -n 1)
[ -n "$ORDER" ] || { echo "check-deps: no \"order:\" line in kernel/README.md" >&2; exit 2; }
declare -A RANK
rank=0
for d in $ORDER; do
    RANK[$d]=$rank
    rank=$((rank + 1))
done
echo "check-deps: order checked, bottom first: $ORDER"

# Headers from outside the kernel that every part of it may include: the plain graph records,
# the one header of the graph library on the kernel's include path.
OUTSIDE=" plotcore/graphrecords.h "

# What the console may include besides its own headers.
CONSOLE_GRANTED=" engine/orvex.h engine/consoleapi.h "
# The graph library's header: the console program chooses the graph library it links.
CONSOLE_GRANTED+=" guigraph.h "

violations=0
report() {
    echo "$1: $2" >&2
    violations=$((violations + 1))
}

# Every kernel directory with sources stands in the order.
for path in "$ROOT"/kernel/*/; do
    d=$(basename "$path")
    [ -n "${RANK[$d]+x}" ] || report "kernel/$d" "directory not in the order of kernel/README.md"
done

# Each quoted include with a folder, as file:line:header, in every source and header of the kernel.
while IFS=: read -r file line header; do
    rel=${file#"$ROOT"/}
    dir=${rel#kernel/}
    dir=${dir%%/*}
    target=${header%%/*}
    [ "$target" = "$dir" ] && continue
    [[ "$OUTSIDE" == *" $header "* ]] && continue
    [ -n "${RANK[$dir]+x}" ] || continue # reported above
    if [ -z "${RANK[$target]+x}" ]; then
        report "$rel:$line" "$dir may not include \"$header\" ($target is not in the order)"
        continue
    fi
    [ "${RANK[$target]}" -lt "${RANK[$dir]}" ] ||
        report "$rel:$line" "$dir may not include \"$header\" ($target is not below $dir)"
done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.def' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]+"' "$ROOT/kernel" |
         sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort)

# The console: each quoted include is one of its own headers or granted above.
if [ -d "$ROOT/console" ]; then
    while IFS=: read -r file line header; do
        rel=${file#"$ROOT"/}
        [[ "$CONSOLE_GRANTED" == *" $header "* ]] && continue
        [[ "$header" != */* && -f "$ROOT/console/$header" ]] && continue
        report "$rel:$line" "console may not include \"$header\""
    done < <(grep -rnE --include='*.h' --include='*.cpp' \
                 '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$ROOT/console" |
             sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort)
fi

# The host programs: of the kernel only engine/orvex.h and the public headers it includes, found by
# following its quoted includes; anything else that names a kernel directory is refused.
PUBLIC=" engine/orvex.h "
pending=(engine/orvex.h)
while [ "${#pending[@]}" -gt 0 ]; do
    header=${pending[0]}
    pending=("${pending[@]:1}")
    [ -f "$ROOT/kernel/$header" ] || continue
    while read -r inc; do
        [[ "$PUBLIC" == *" $inc "* ]] && continue
        PUBLIC+="$inc "
        pending+=("$inc")
    done < <(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+/[^"]+)".*@\1@p' "$ROOT/kernel/$header")
done
# The ASCII converter writes data sets without the interpreter: it takes the one header record of the
# data-set code and the plain path and temporary-file helpers, nothing else of the kernel.
TOOLS_GRANTED=" files/datasets/datasetformat.h base/paths.h base/tempfiles.h "
for host in QTgui tkfview tools orvexpkg; do
    [ -d "$ROOT/$host" ] || continue
    while IFS=: read -r file line header; do
        rel=${file#"$ROOT"/}
        target=${header%%/*}
        [ -d "$ROOT/kernel/$target" ] || [ "$target" = sparselib ] || continue # not the kernel's
        [[ "$PUBLIC" == *" $header "* ]] && continue
        [ "$host" = tools ] && [[ "$TOOLS_GRANTED" == *" $header "* ]] && continue
        report "$rel:$line" "$host may not include \"$header\" (only engine/orvex.h and its public headers)"
    done < <(grep -rnE --include='*.h' --include='*.cpp' \
                 '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]+"' "$ROOT/$host" |
             sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort)
done

if [ "$violations" -ne 0 ]; then
    echo "check-deps: $violations include(s) against the rules of kernel/README.md" >&2
    exit 1
fi
echo "check-deps: the include rules hold"
