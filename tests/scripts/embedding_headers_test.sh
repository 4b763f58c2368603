#!/usr/bin/env bash
# The host programs' include folder holds the public headers alone: a host file that includes one
# of them compiles, one that includes any other header of the kernel (quoted or in angle brackets)
# does not.
# Usage: embedding_headers_test.sh COMPILER INCLUDE_DIR...
set -euo pipefail
CXX=${1:?compiler}
shift
FLAGS=(-std=c++20 -fsyntax-only)
for dir in "$@"; do FLAGS+=(-I "$dir"); done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
# expected | include line
cases=(
  'compiles|#include "engine/orvex.h"'
  'compiles|#include "engine/orvexhost.h"'
  'compiles|#include <engine/orveximport.h>'
  'refused|#include "core/errors.h"'
  'refused|#include <core/errors.h>'
  'refused|#include "state/workspace.h"'
  'refused|#include <state/threadslots.h>'
  'refused|#include "values/valuecell.h"'
  'refused|#include "sqlgate/sqlgate.h"'
)
for c in "${cases[@]}"; do
    expect=${c%%|*}
    printf '%s\nint hostFile();\n' "${c#*|}" >"$WORK/host.cpp"
    if "$CXX" "${FLAGS[@]}" "$WORK/host.cpp" 2>/dev/null; then got=compiles; else got=refused; fi
    if [ "$got" != "$expect" ]; then
        echo "case ${c#*|}: expected it to be $expect, it was $got" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "embedding headers: ${#cases[@]} cases as expected"
exit "$failures"
