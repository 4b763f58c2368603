#!/usr/bin/env bash
# Checks the include rules of kernel/README.md, plotcore/README.md and QTgui/README.md on the #include
# lines of the tree: the kernel's directories in their declared order, the console's few headers, the
# host programs (desktop, viewers, tools, package tool) that see the kernel only through the embedding
# interface, the graph library's and the desktop's directories in their own declared orders and each
# desktop directory's declared uses; with
# BUILD, the kernel's calls too: every function a kernel directory's headers declare or its objects
# call is defined in that directory or one below.
# Usage: scripts/check-deps.sh [ROOT [BUILD]]   (ROOT: the tree to check, this checkout by default;
# BUILD: a build folder of ROOT, whose kernel objects give the definitions and calls)
# Prints the orders it checked, one line per include that breaks a rule, and exits 1 when there is
# any, else 0. An order is the line "order: ..." of the README, bottom first: a directory may include
# only itself and the directories before it, so the include graph has no cycle.
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
BUILD=${2:-}
[ -d "$ROOT/kernel" ] || { echo "check-deps: no kernel folder under $ROOT" >&2; exit 2; }

violations=0
report() {
    echo "$1: $2" >&2
    violations=$((violations + 1))
}

# Each include directive under $1 (a folder or one file), as file:line:form header ("x.h or <x.h),
# in every source, header, table and scanner or grammar file, read as the preprocessor reads it: a
# line continued by a backslash is joined to the next (the include counts at its first line),
# comments are blanks, and an include of a macro name takes the header the file's #define gives
# it; one of a macro the file does not define is given as ?NAME.
include_directives() {
    find "$1" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.def' -o -name '*.l' -o -name '*.y' \) -print0 |
        sort -z | xargs -0 -r awk '
        FNR == 1 { split("", def); text = "" }
        {
            if (text == "") at = FNR
            if ($0 ~ /\\$/) { text = text substr($0, 1, length($0) - 1); next }
            line = text $0; text = ""
            if (line !~ /^[ \t]*#/) next
            gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
            sub(/\/\/.*/, "", line)
            if (match(line, /^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+["<][^">]+[">]/)) {
                d = substr(line, RSTART, RLENGTH); sub(/^[ \t]*#[ \t]*define[ \t]+/, "", d)
                name = d; sub(/[ \t].*/, "", name); value = d; sub(/^[^ \t]+[ \t]+/, "", value)
                def[name] = substr(value, 1, length(value) - 1)
            } else if (match(line, /^[ \t]*#[ \t]*include[ \t]*["<][^">]+[">]/)) {
                h = substr(line, RSTART, RLENGTH); sub(/^[ \t]*#[ \t]*include[ \t]*/, "", h)
                print FILENAME ":" at ":" substr(h, 1, length(h) - 1)
            } else if (match(line, /^[ \t]*#[ \t]*include[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
                name = substr(line, RSTART, RLENGTH); sub(/^[ \t]*#[ \t]*include[ \t]+/, "", name)
                print FILENAME ":" at ":" (name in def ? def[name] : "?" name)
            }
        }'
}

# Each include under $1, as file:line:header, of include_directives: the quoted and the
# angle-bracket forms; a relative one ("../core/x.h") is given as the header the include folders
# name it by (kernel/, QTgui/src/, plotcore/ or the top for sparselib/); an angle-bracket one only
# where it names a file of those folders (not a system header); one of an unknown macro as ?NAME.
all_includes() {
    include_directives "$1" |
        awk -F: -v root="$ROOT/" '
        function normal(path,   n, p, i, k, out) {
            n = split(path, p, "/"); k = 0
            for (i = 1; i <= n; i++) {
                if (p[i] == "." || p[i] == "") continue
                if (p[i] == ".." && k > 0) { k--; continue }
                out[++k] = p[i]
            }
            path = ""
            for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
            return path
        }
        function named(rel) {
            if (index(rel, "kernel/") == 1) return substr(rel, 8)
            if (index(rel, "QTgui/src/") == 1) return substr(rel, 11)
            if (index(rel, "plotcore/") == 1 && split(rel, q, "/") > 2) return substr(rel, 10)
            return rel
        }
        function exists(f,   line) {
            if ((getline line < f) >= 0) { close(f); return 1 }
            return 0
        }
        {
            file = $1; form = substr($3, 1, 1); header = substr($3, 2)
            if (form == "?") header = $3
            else if (header ~ /^\.\.?\//) {
                dir = substr(file, length(root) + 1); sub(/\/[^\/]*$/, "", dir)
                header = named(normal(dir "/" header))
            } else if (form == "<") {
                if (header !~ /\// || !(exists(root "kernel/" header) || exists(root header) || \
                    exists(root "plotcore/" header) || exists(root "QTgui/src/" header))) next
            }
            print file ":" $2 ":" header
        }' | sort
}

# Each include with a folder, as file:line:header, under $1.
folder_includes() {
    all_includes "$1" | awk -F: '$3 ~ /\//'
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

# The public headers of the embedding interface: the line "public: ..." of kernel/README.md. Each
# includes only system headers and other public headers, so every kernel directory may include
# them (the interpreter's own headers take the interface's records from them) without a cycle,
# and they are all of the kernel that the host programs see.
PUBLIC=" $(sed -n 's/^public: *//p' "$ROOT/kernel/README.md" 2>/dev/null | head -n 1) "
[ -n "${PUBLIC// /}" ] || { echo "check-deps: no \"public:\" line in kernel/README.md" >&2; exit 2; }
echo "check-deps: public headers of kernel/README.md checked:$PUBLIC"
for header in $PUBLIC; do
    [ -f "$ROOT/kernel/$header" ] || { report "kernel/README.md" "public header $header does not exist"; continue; }
    while IFS=: read -r _ line inc; do
        [[ "$PUBLIC" == *" $inc "* ]] && continue
        report "kernel/$header:$line" "a public header may not include \"$inc\" (only system headers and the public headers)"
    done < <(all_includes "$ROOT/kernel/$header")
done

# Headers from outside the kernel that every part of it may include: the plain graph records,
# the one header of the graph library on the kernel's include path; the exchange headers of the
# connectors the kernel opens or starts (the "connectors:" line of kernel/README.md); and the
# public headers.
CONNECTORS=" $(sed -n 's/^connectors: *//p' "$ROOT/kernel/README.md" 2>/dev/null | head -n 1) "
OUTSIDE=" plotcore/graphrecords.h$CONNECTORS$PUBLIC"

# What the console may include besides its own headers: the public headers, its own interface.
CONSOLE_GRANTED="$PUBLIC engine/consoleapi.h "
# The graph library's header: the console program chooses the graph library it links.
CONSOLE_GRANTED+=" guigraph.h "

# Every kernel directory with sources stands in the order.
for path in "$ROOT"/kernel/*/; do
    d=$(basename "$path")
    [ -n "${RANK[$d]+x}" ] || report "kernel/$d" "directory not in the order of kernel/README.md"
done

# Each include with a folder in every source, header and scanner or grammar file of the kernel.
report_breaks < <(order_breaks kernel "$KERNEL_ORDER" strict "$OUTSIDE")
# A bare include in the kernel names a header beside its includer: one that an include folder
# finds elsewhere (a connector's) is named by its folder, as granted above.
while IFS=: read -r file line header; do
    [ -f "$(dirname "$file")/$header" ] && continue
    report "${file#"$ROOT"/}:$line" "a bare include \"$header\" names no header beside it (name its folder)"
done < <(all_includes "$ROOT/kernel" | awk -F: '$3 !~ /\// && $3 !~ /^\?/')
# An include of a macro name that its file does not define names no header this check can read.
for part in kernel sparselib console QTgui plotcore tkfview tools orvexpkg tecplot companion; do
    [ -d "$ROOT/$part" ] || continue
    while IFS=: read -r file line header; do
        report "${file#"$ROOT"/}:$line" "an include of the macro \"${header#\?}\", which the file does not define, names no header the check reads (name the header)"
    done < <(all_includes "$ROOT/$part" | awk -F: '$3 ~ /^\?/')
done

# The console: each quoted include is one of its own headers or granted above.
if [ -d "$ROOT/console" ]; then
    while IFS=: read -r file line header; do
        rel=${file#"$ROOT"/}
        [[ "$CONSOLE_GRANTED" == *" $header "* ]] && continue
        [[ "$header" != */* && -f "$ROOT/console/$header" ]] && continue
        report "$rel:$line" "console may not include \"$header\""
    done < <(all_includes "$ROOT/console")
fi

# The host programs: of the kernel only the public headers; anything else that names a kernel
# directory is refused.
# The ASCII converter writes data sets without the interpreter: it takes the one header record of the
# data-set code and the plain path and temporary-file helpers, nothing else of the kernel.
TOOLS_GRANTED=" $(sed -n 's/^tools: *//p' "$ROOT/kernel/README.md" 2>/dev/null | head -n 1) "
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
# The 3-D plot bridge speaks the bridge's wire and starts the viewer: the headers of its line.
TECPLOT_GRANTED=" $(sed -n 's/^tecplot: *//p' "$ROOT/kernel/README.md" 2>/dev/null | head -n 1) "
for host in QTgui tkfview tools orvexpkg tecplot; do
    [ -d "$ROOT/$host" ] || continue
    granted=$PUBLIC
    [ "$host" = tools ] && granted+=$TOOLS_GRANTED
    [ "$host" = tecplot ] && granted+=$TECPLOT_GRANTED
    report_breaks < <(kernel_includes_outside "$host" "$granted" "only the public headers of kernel/README.md")
    # Its build takes the kernel through the embedding folders, which hold only those headers: not
    # the kernel's own folders, nor the kernel library with them.
    while IFS=: read -r file line text; do
        report "${file#"$ROOT"/}:$line" "$host may not take the kernel's folders or library (${text#"${text%%[![:space:]]*}"}): link an embedding target of kernel/CMakeLists.txt"
    done < <(find "$ROOT/$host" -name CMakeLists.txt -print0 | sort -z | xargs -0 -r grep -nHE \
        '^[[:space:]]*target_(include_directories|link_libraries)\(.*(/kernel([/[:space:])]|$)|[[:space:]]orvex_kernel([[:space:])]|$))' || true)
done

# The companion library stands beside the kernel: of it only the libraries of our own at its bottom,
# which include nothing of the interpreter, and the public header that states dlcsvload's calls.
COMPANION_GRANTED=" dynlib hashpool linalgkit palettes rsbridge delimtext "
COMPANION_PUBLIC=" engine/orveximport.h "
if [ -d "$ROOT/companion" ]; then
    granted=$(cd "$ROOT/kernel" && for d in $COMPANION_GRANTED; do
        [ -d "$d" ] && find "$d" \( -name '*.h' -o -name '*.def' \) -printf ' %p'; done)$COMPANION_PUBLIC
    report_breaks < <(kernel_includes_outside companion "$granted " "only the kernel's own libraries:$COMPANION_GRANTED")
fi

# The graph library's directories in the order of plotcore/README.md, as the kernel's in theirs.
if [ -d "$ROOT/plotcore" ]; then
    declare -A PLOTCORE_RANK
    read_order PLOTCORE_RANK plotcore/README.md
    check_order PLOTCORE_RANK plotcore plotcore/README.md
fi

# The desktop's directories in the order of QTgui/README.md, as the kernel's in theirs.
if [ -d "$ROOT/QTgui/src" ]; then
    declare -A DESKTOP_RANK
    read_order DESKTOP_RANK QTgui/README.md
    check_order DESKTOP_RANK QTgui/src QTgui/README.md
    # Each directory's declared uses, the lines "uses DIR: ..." of the README: every directory of
    # the order has one, each use stands before it in the order, and the includes of the
    # directory's files name exactly those directories of the order besides its own.
    USES_TEXT=$(sed -n 's/^uses *//p' "$ROOT/QTgui/README.md")
    report_breaks < <(folder_includes "$ROOT/QTgui/src" | awk -F: -v root="$ROOT/" -v base="QTgui/src/" \
        -v order="$ORDER_TEXT" -v uses="$USES_TEXT" '
        BEGIN {
            n = split(order, o, " "); for (i = 1; i <= n; i++) rank[o[i]] = i
            m = split(uses, line, "\n")
            for (i = 1; i <= m; i++) {
                d = line[i]; sub(/:.*/, "", d); list = line[i]; sub(/^[^:]*:/, "", list)
                declared[d] = 1
                k = split(list, u, " ")
                for (j = 1; j <= k; j++) {
                    use[d, u[j]] = 1
                    if (!(u[j] in rank) || !(d in rank) || rank[u[j]] >= rank[d])
                        printf "QTgui/README.md: uses %s: %s is not a directory before %s in the order\n", d, u[j], d
                }
            }
            for (i = 1; i <= n; i++)
                if (!(o[i] in declared)) printf "QTgui/README.md: no \"uses %s:\" line\n", o[i]
        }
        {
            rel = substr($1, length(root) + 1); header = $3
            dir = substr(rel, length(base) + 1); sub(/\/.*/, "", dir)
            target = header; sub(/\/.*/, "", target)
            if (target == dir || !(target in rank) || !(dir in rank)) next
            made[dir, target] = 1
            if (!((dir, target) in use) && (dir in declared))
                printf "%s:%s: %s may not include \"%s\" (%s is not among the uses of %s in QTgui/README.md)\n", rel, $2, dir, header, target, dir
        }
        END {
            for (du in use) {
                split(du, p, SUBSEP)
                if (!(du in made)) printf "QTgui/README.md: uses %s: no include of %s makes that use\n", p[1], p[2]
            }
        }' | sort -u)
    echo "check-deps: the desktop's declared uses of QTgui/README.md checked"
fi

# The kernel's calls in its order, from the build's objects: "rank dir object source" of each object
# whose source is in ROOT (a stale object of a moved source is left out): the objects of the kernel
# library and of every target the build makes in a kernel directory beside it (its libraries of
# their own, the object libraries handed to its users), as the build's folders name them.
kernel_objects() {
    local objdir=$BUILD/kernel/CMakeFiles/orvex_kernel.dir o src d folder
    while IFS= read -r o; do
        src=${o#"$objdir"/}
        src=${src%.o}
        if [[ "$src" == __/* ]]; then src=${src#__/}; d=${src%%/*}; else src=kernel/$src; d=${src#kernel/}; d=${d%%/*}; fi
        if [ -f "$ROOT/$src" ] && [ -n "${RANK[$d]+x}" ]; then echo "${RANK[$d]} $d $o $src"; fi
    done < <(find "$objdir" -name '*.o' | sort)
    while IFS= read -r objdir; do
        folder=${objdir#"$BUILD"/}
        folder=${folder%/CMakeFiles/*}
        d=${folder#kernel/}
        d=${d%%/*}
        while IFS= read -r o; do
            src=$folder/${o#"$objdir"/}
            src=${src%.o}
            if [ -f "$ROOT/$src" ] && [ -n "${RANK[$d]+x}" ]; then echo "${RANK[$d]} $d $o $src"; fi
        done < <(find "$objdir" -name '*.o' | sort)
    done < <(find "$BUILD/kernel" -mindepth 3 -type d -path '*/CMakeFiles/*.dir' -not -path "$BUILD/kernel/CMakeFiles/*" -prune | sort)
}
# Prints "where: message" for each function that an object calls, or that a header declares at the
# start of a line, and that the kernel defines only in directories above the caller's or declarer's.
call_breaks() {
    local work=$1 d path
    # rank dir symbol: each function an object defines; rank dir source symbol: each it calls.
    awk '{print $3}' "$work/objects" | xargs -r nm -A --defined-only |
        awk 'NR == FNR { r[$3] = $1; d[$3] = $2; next }
             $2 ~ /^[TW]$/ { o = $1; sub(/:[^:]*$/, "", o); if (o in r) print r[o], d[o], $3 }' "$work/objects" - >"$work/defined"
    awk '{print $3}' "$work/objects" | xargs -r nm -A -u |
        awk 'NR == FNR { r[$3] = $1; d[$3] = $2; s[$3] = $4; next }
             { o = $1; sub(/:$/, "", o); if (o in r) print r[o], d[o], s[o], $NF }' "$work/objects" - >"$work/called"
    # The lowest defining rank and the defining directories of each symbol, and of each plain name.
    awk '{ if (!($3 in low) || $1 < low[$3]) low[$3] = $1
           if (index(" " at[$3] " ", " " $2 " ") == 0) at[$3] = at[$3] " " $2 }
         END { for (m in low) print m, low[m] at[m] }' "$work/defined" >"$work/lowest"
    # A name without its ABI tag: a function returning std::string demangles as "f[abi:cxx11](...)".
    cut -d' ' -f1 "$work/lowest" | c++filt | sed -E 's/\[abi:[^]]*\]//g; s/\(.*//; s/<.*//; s/.*:://' |
        paste -d' ' - "$work/lowest" | awk '{ n = $1; $1 = ""; $2 = ""; split($0, f, " ")
            if (!(n in low) || f[1] < low[n]) { low[n] = f[1] }
            for (i = 2; i in f; i++) if (index(" " at[n] " ", " " f[i] " ") == 0) at[n] = at[n] " " f[i] }
            END { for (n in low) print n, low[n] at[n] }' >"$work/names"
    awk 'NR == FNR { m = $1; low[m] = $2; $1 = $2 = ""; sub(/^ +/, ""); at[m] = $0; next }
         ($4 in low) && low[$4] > $1 && !seen[$3, $4]++ {
             printf "%s: %s calls %s, defined in %s (not at or below %s)\n", $3, $2, $4, at[$4], $2 }' \
        "$work/lowest" "$work/called" | c++filt
    # Declarations: a function's name at the start of a header line, after any attributes
    # ("[[nodiscard]]"), not an inline definition.
    for d in "${!RANK[@]}"; do
        path=$ROOT/kernel/$d
        [ "$d" = sparselib ] && path=$ROOT/sparselib
        [ -d "$path" ] || continue
        grep -rnE --include='*.h' '^(\[\[[^]]*\]\][[:space:]]*)*(extern "C" )?[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&][A-Za-z_][A-Za-z0-9_]*\(' "$path" |
            sed -E 's@^([^:]+:[0-9]+:)(\[\[[^]]*\]\][[:space:]]*)+@\1@; s@=[[:space:]]*[A-Za-z0-9_:<>]*\{[^{}]*\}@= {}@g' |
            grep -vE '^[^:]+:[0-9]+:(static|inline|constexpr|template|typedef|using|return|#)' | grep -vE '\{[^}]|\{$' |
            sed -E 's@^([^:]+):([0-9]+):(extern "C" )?[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\(.*@\1:\2 \4@' |
            awk -v rank="${RANK[$d]}" -v dir="$d" -v root="$ROOT/" '{ print rank, dir, substr($1, length(root) + 1), $2 }' ||
            true # a directory whose headers declare nothing
    done | awk 'NR == FNR { n = $1; low[n] = $2; $1 = $2 = ""; sub(/^ +/, ""); at[n] = $0; next }
                ($4 in low) && low[$4] > $1 {
                    printf "%s: %s declares %s, defined in %s (not at or below %s)\n", $3, $2, $4, at[$4], $2 }' \
        "$work/names" -
}
if [ -n "$BUILD" ] && [ -d "$BUILD/kernel/CMakeFiles/orvex_kernel.dir/Unity" ]; then
    # A batch's object holds the functions of several sources, of more than one directory at times.
    echo "check-deps: the kernel's objects under $BUILD are compiled in batches: its calls and declarations are checked in a file-by-file build"
elif [ -n "$BUILD" ]; then
    CALLS_WORK=$(mktemp -d)
    trap 'rm -rf "$CALLS_WORK"' EXIT
    # Here, not inside the reading below: a build without the kernel's objects checks nothing.
    [ -d "$BUILD/kernel/CMakeFiles/orvex_kernel.dir" ] && kernel_objects >"$CALLS_WORK/objects"
    [ -s "$CALLS_WORK/objects" ] || { echo "check-deps: no kernel objects under $BUILD" >&2; exit 2; }
    report_breaks < <(call_breaks "$CALLS_WORK")
    echo "check-deps: the kernel's calls and declarations checked against the objects under $BUILD"
fi

if [ "$violations" -ne 0 ]; then
    echo "check-deps: $violations include(s) or call(s) against the rules of kernel/README.md, plotcore/README.md and QTgui/README.md" >&2
    exit 1
fi
echo "check-deps: the rules hold"
