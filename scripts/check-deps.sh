#!/usr/bin/env bash
# Checks the include rules of kernel/README.md and QTgui/README.md on the #include lines of the tree:
# the kernel's directories in their declared order, the console's few headers, the host programs
# (desktop, viewers, tools, package tool) that see the kernel only through the embedding interface,
# and the desktop's directories in their own declared order.
# Usage: scripts/check-deps.sh [ROOT]   (ROOT: the tree to check, this checkout by default)
# Prints the orders it checked, one line per include that breaks a rule, and exits 1 when there is
# any, else 0. An order is the line "order: ..." of the README, bottom first: a directory may include
# only itself and the directories before it, so the include graph has no cycle.
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
[ -d "$ROOT/kernel" ] || { echo "check-deps: no kernel folder under $ROOT" >&2; exit 2; }

violations=0
report() {
    echo "$1: $2" >&2
    violations=$((violations + 1))
}

# Each quoted include with a folder, as file:line:header, in every source, header and table under $1.
folder_includes() {
    grep -rnE --include='*.h' --include='*.cpp' --include='*.def' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]+"' "$1" |
        sed -E 's@^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*@\1:\2:\3@' | sort
}

# Prints "file:line: message" for each include under $ROOT/$1 that breaks the order $2 (bottom
# first): an include of a folder of the order that is not below the includer's folder. With $3 =
# strict, an include of a folder outside the order breaks it too; the headers in $4 (" a/b.h ...
# ") are granted. Includers outside the order are left to the directory check.
order_breaks() {
    folder_includes "$ROOT/$1" | awk -F: -v root="$ROOT/" -v base="$1/" -v order="$2" -v strict="$3" \
        -v granted="$4" '
        BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) rank[o[i]] = i }
        {
            rel = substr($1, length(root) + 1); header = $3
            dir = substr(rel, length(base) + 1); sub(/\/.*/, "", dir)
            target = header; sub(/\/.*/, "", target)
            if (target == dir || index(granted, " " header " ") || !(dir in rank)) next
            if (!(target in rank)) {
                if (strict == "strict")
                    printf "%s:%s: %s may not include \"%s\" (%s is not in the order)\n", rel, $2, dir, header, target
            } else if (rank[target] >= rank[dir])
                printf "%s:%s: %s may not include \"%s\" (%s is not below %s)\n", rel, $2, dir, header, target, dir
        }'
}

# Reports each line "where: message" that order_breaks printed.
report_breaks() {
    local v
    while IFS= read -r v; do report "${v%%: *}" "${v#*: }"; done
}

# Reads the "order:" line of README $2 into the rank table named $1 and prints it.
read_order() {
    local -n ranks=$1
    local readme=$2 order d rank=0
    order=$(sed -n 's/^order: *//p' "$ROOT/$readme" 2>/dev/null | head -n 1)
    [ -n "$order" ] || { echo "check-deps: no \"order:\" line in $readme" >&2; exit 2; }
    for d in $order; do
        ranks[$d]=$rank
        rank=$((rank + 1))
    done
    ORDER_TEXT=$order
    echo "check-deps: order of $readme checked, bottom first: $order"
}

# Checks the folders under $2 against the rank table named $1 (read from README $3): every folder
# stands in the order, and each include that names a folder of the order names one below the
# includer's. Includes of other folders are left to the rules of their owners.
check_order() {
    local -n ranks=$1
    local base=$2 readme=$3 path d file line header rel dir target
    for path in "$ROOT/$base"/*/; do
        d=$(basename "$path")
        [ -n "${ranks[$d]+x}" ] || report "$base/$d" "directory not in the order of $readme"
    done
    report_breaks < <(order_breaks "$base" "$ORDER_TEXT" lenient "")
}

declare -A RANK
read_order RANK kernel/README.md
KERNEL_ORDER=$ORDER_TEXT

# Headers from outside the kernel that every part of it may include: the plain graph records,
# the one header of the graph library on the kernel's include path.
OUTSIDE=" plotcore/graphrecords.h "

# What the console may include besides its own headers.
CONSOLE_GRANTED=" engine/orvex.h engine/consoleapi.h "
# The graph library's header: the console program chooses the graph library it links.
CONSOLE_GRANTED+=" guigraph.h "

# Every kernel directory with sources stands in the order.
for path in "$ROOT"/kernel/*/; do
    d=$(basename "$path")
    [ -n "${RANK[$d]+x}" ] || report "kernel/$d" "directory not in the order of kernel/README.md"
done

# Each quoted include with a folder in every source and header of the kernel.
report_breaks < <(order_breaks kernel "$KERNEL_ORDER" strict "$OUTSIDE")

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
KERNEL_DIRS=" sparselib $(cd "$ROOT/kernel" && for d in */; do printf '%s ' "${d%/}"; done)"
# Prints "file:line: message" for each include under $ROOT/$1 of a kernel folder that is not among
# the headers granted in $2; the message names what $1 may include ($3).
kernel_includes_outside() {
    folder_includes "$ROOT/$1" | awk -F: -v root="$ROOT/" -v dirs="$KERNEL_DIRS" -v granted="$2" \
        -v host="$1" -v allowed="$3" '
        {
            header = $3; target = header; sub(/\/.*/, "", target)
            if (!index(dirs, " " target " ") || index(granted, " " header " ")) next
            printf "%s:%s: %s may not include \"%s\" (%s)\n", substr($1, length(root) + 1), $2, host, header, allowed
        }'
}
for host in QTgui tkfview tools orvexpkg; do
    [ -d "$ROOT/$host" ] || continue
    granted=$PUBLIC
    [ "$host" = tools ] && granted+=$TOOLS_GRANTED
    report_breaks < <(kernel_includes_outside "$host" "$granted" "only engine/orvex.h and its public headers")
done

# The companion library stands beside the kernel: of it only the libraries of our own at its bottom,
# which include nothing of the interpreter.
COMPANION_GRANTED=" dynlib hashpool linalgkit palettes rsbridge "
if [ -d "$ROOT/companion" ]; then
    granted=$(cd "$ROOT/kernel" && for d in $COMPANION_GRANTED; do
        [ -d "$d" ] && find "$d" \( -name '*.h' -o -name '*.def' \) -printf ' %p'; done)
    report_breaks < <(kernel_includes_outside companion "$granted " "only the kernel's own libraries:$COMPANION_GRANTED")
fi

# The desktop's directories in the order of QTgui/README.md, as the kernel's in theirs.
if [ -d "$ROOT/QTgui/src" ]; then
    declare -A DESKTOP_RANK
    read_order DESKTOP_RANK QTgui/README.md
    check_order DESKTOP_RANK QTgui/src QTgui/README.md
fi

if [ "$violations" -ne 0 ]; then
    echo "check-deps: $violations include(s) against the rules of kernel/README.md and QTgui/README.md" >&2
    exit 1
fi
echo "check-deps: the include rules hold"
