#!/usr/bin/env bash
# Lists the names of the built-in table and the keyword tables that have no help page yet, one a
# line, and how many; exit status 1 while any is missing.
# Usage: QTgui/help/missing.sh [BUILD_DIR]   (default: build, beside the source tree's top)
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
helpgen=$build/QTgui/help/helpgen
[ -x "$helpgen" ] || { echo "missing.sh: no $helpgen (cmake --build $build --target helpgen)" >&2; exit 2; }
exec "$helpgen" missing --src "$top/QTgui/help/src" --errors "$top/kernel/base/errortable.def" \
  --builtins "$top/kernel/core/builtins.def" \
  --keywords "$top/kernel/core/statements.def" "$top/kernel/parser/keywords.def" "$top/kernel/parser/stmtkeywords.def"
