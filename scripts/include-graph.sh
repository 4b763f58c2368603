#!/usr/bin/env bash
# Prints the include graph between the directories of a source folder, drawn from its #include lines:
# one line per arrow "from -> to (includes)", the directories in the order of the folder's README,
# bottom first, and "UP" after an arrow that runs from a lower directory to a higher one.
# Not the check: scripts/check-deps.sh enforces the orders; this shows what it checks.
# Usage: scripts/include-graph.sh [--dot] FOLDER README   (e.g. QTgui/src QTgui/README.md,
#        kernel kernel/README.md); --dot prints the graph for Graphviz' dot instead.
set -euo pipefail
dot=0
if [ "${1:-}" = --dot ]; then dot=1; shift; fi
FOLDER=${1:?folder}
README=${2:?README with an order line}
ORDER=$(sed -n 's/^order: *//p' "$README" | head -n 1)
[ -n "$ORDER" ] || { echo "include-graph: no \"order:\" line in $README" >&2; exit 2; }
declare -A RANK
rank=0
for d in $ORDER; do
    RANK[$d]=$rank
    rank=$((rank + 1))
done

# from to, one line per include that crosses from one directory of the order to another.
arrows=$(grep -rhoE --include='*.h' --include='*.cpp' --include='*.def' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]+"' "$FOLDER" /dev/null -H |
         sed -E "s@^${FOLDER%/}/([^/:]+)/.*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/.*@\\1 \\2@" |
         while read -r from to; do
             if [ "$from" != "$to" ] && [ -n "${RANK[$from]+x}" ] && [ -n "${RANK[$to]+x}" ]; then
                 echo "${RANK[$from]} ${RANK[$to]} $from $to"
             fi
         done | sort -n | uniq -c)

if [ "$dot" -eq 1 ]; then printf 'digraph includes {\n  rankdir=BT;\n'; fi
while read -r count rfrom rto from to; do
    [ -n "$count" ] || continue
    up=""
    if [ "$rto" -gt "$rfrom" ]; then up=" UP"; fi
    if [ "$dot" -eq 1 ]; then
        colour=""
        if [ -n "$up" ]; then colour=", color=red"; fi
        echo "  \"$from\" -> \"$to\" [label=$count$colour];"
    else
        echo "$from -> $to ($count)$up"
    fi
done <<<"$arrows"
if [ "$dot" -eq 1 ]; then echo "}"; fi
