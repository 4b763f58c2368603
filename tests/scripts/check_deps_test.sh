#!/usr/bin/env bash
# The include check fails on each planted include that breaks a rule, names the file and line,
# and passes on the allowed directions. Each case runs on a fresh copy of the kernel and console;
# the host programs may include the embedding interface and the public headers it includes only.
set -euo pipefail
SRC=${1:?source tree}
CHECK="$SRC/scripts/check-deps.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failures=0
# expected result | file that gets the include | planted include
cases=(
  "fail|kernel/values/valuecell.cpp|engine/orvex.h"
  "fail|kernel/values/valuecell.cpp|core/errors.h"
  "fail|kernel/values/freedblocks.cpp|state/workspace.h"
  "fail|kernel/base/kstring.cpp|values/valuecell.h"
  "fail|kernel/state/workspace.h|engine/handles.h"
  "fail|kernel/state/workspace.h|core/symtable.h"
  "fail|kernel/core/executor.cpp|operators/broadcast.h"
  "fail|kernel/operators/broadcast.cpp|engine/workspace.h"
  "fail|kernel/operators/broadcast.cpp|output/printfm.h"
  "fail|kernel/parser/scanresult.cpp|compiler/libindex.h"
  "fail|kernel/dates/dtstrbuiltins.cpp|files/dataframes/dftext.h"
  "fail|kernel/hashpool/addressset.h|values/valuecell.h"
  "fail|kernel/core/progend.cpp|output/outfile.h"
  "fail|kernel/state/workspace.h|graphics/plotlayout.h"
  "fail|kernel/core/lrucache.cpp|files/dataframes/dfservices.h"
  "pass|kernel/engine/progrun.cpp|values/valuecell.h"
  "pass|kernel/operators/broadcast.cpp|state/workspace.h"
  "pass|kernel/output/printfm.cpp|operators/broadcast.h"
  "pass|kernel/core/lrucache.cpp|values/dfmeta.h"
  "pass|kernel/state/plotstate.h|plotcore/graphrecords.h"
  "pass|kernel/hashpool/addressset.h|plotcore/graphrecords.h"
  "fail|kernel/state/plotstate.h|plotcore/guigraph.h"
  "fail|console/browse.cpp|state/workspace.h"
  "fail|console/consoleforms.cpp|values/valuecell.h"
  "fail|console/commandloop.cpp|engine/handles.h"
  "fail|console/consolerun.h|nosuchheader.h"
  "pass|console/browse.cpp|engine/consoleapi.h"
  "pass|console/browse.cpp|consolerun.h"
  "fail|QTgui/mainwindow.cpp|core/errors.h"
  "fail|QTgui/datapage/symbolmodel.cpp|values/valuecell.h"
  "fail|tkfview/viewer.cpp|engine/handles.h"
  "fail|tools/profcollect.cpp|parser/srcparse.h"
  "fail|orvexpkg/package.cpp|sparselib/sparsematrix.h"
  "pass|QTgui/mainwindow.cpp|engine/orvex.h"
  "pass|QTgui/mainwindow.cpp|base/fmterror.h"
  "pass|tkfview/viewer.cpp|sniffer/sniftables.h"
  "pass|orvexpkg/package.cpp|mainwindow.h"
  "pass|tools/profcollect.cpp|QtCore/qstring.h"
  "pass|tools/asciiconv/acrun.cpp|files/datasets/datasetformat.h"
  "fail|tools/asciiconv/acrun.cpp|files/datasets/datasethandlers.h"
)
# The host programs' files of a case are made fresh: those folders hold no kernel copy.
HOSTS="QTgui tkfview tools orvexpkg"
for c in "${cases[@]}"; do
    IFS='|' read -r expect file header <<<"$c"
    tree="$WORK/tree"
    rm -rf "$tree"
    mkdir -p "$tree"
    cp -r "$SRC/kernel" "$tree/kernel"
    cp -r "$SRC/console" "$tree/console"
    if [[ " $HOSTS " == *" ${file%%/*} "* ]]; then
        mkdir -p "$(dirname "$tree/$file")"
        : >"$tree/$file"
    fi
    if [ ! -f "$tree/$file" ]; then
        echo "case $file: no such file in the tree" >&2
        failures=$((failures + 1))
        continue
    fi
    printf '#include "%s"\n' "$header" >>"$tree/$file"
    line=$(wc -l <"$tree/$file")
    set +e
    out=$("$CHECK" "$tree" 2>&1)
    rc=$?
    set -e
    if [ "$expect" = fail ]; then
        if [ "$rc" -ne 1 ] || [[ "$out" != *"$file:$line: "*"\"$header\""* ]]; then
            echo "case $file + $header: expected a reported violation (rc $rc): $out" >&2
            failures=$((failures + 1))
        fi
    elif [ "$rc" -ne 0 ]; then
        echo "case $file + $header: expected no violation (rc $rc): $out" >&2
        failures=$((failures + 1))
    fi
done
# A kernel directory that the order does not name fails the check.
tree="$WORK/tree"
rm -rf "$tree"
mkdir -p "$tree"
cp -r "$SRC/kernel" "$tree/kernel"
mkdir -p "$tree/kernel/newfeature"
printf '#include "values/valuecell.h"\n' >"$tree/kernel/newfeature/x.cpp"
set +e
out=$("$CHECK" "$tree" 2>&1)
rc=$?
set -e
if [ "$rc" -ne 1 ] || [[ "$out" != *"kernel/newfeature: directory not in the order"* ]]; then
    echo "case kernel/newfeature: expected a directory outside the order (rc $rc): $out" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "check-deps self-check: ${#cases[@]} cases as expected"
exit "$failures"
