#!/usr/bin/env bash
# The include check fails on each planted include that breaks a rule, names the file and line,
# and passes on the allowed directions. The cases run on copies of the kernel, the console, the
# graph library and the desktop's sources, each undone before the next; the host programs may include the
# public headers of the embedding interface only, and those include only each other. With BUILD, the kernel's calls and
# declarations too, against a copy of that build's kernel objects with planted ones. PART runs a
# share of the cases: "includes K/N" the K-th of N shares of the include cases, "calls" the call
# and declaration cases, "rest" the others; all of them without it.
# Usage: check_deps_test.sh SRC [BUILD [PART]]
set -euo pipefail
SRC=${1:?source tree}
BUILD=${2:-}
PART=${3:-all}
case $PART in
  all | rest | calls | includes\ [1-9]*/[1-9]*) ;;
  *) echo "check_deps_test.sh: no such part: $PART" >&2; exit 2 ;;
esac
CHECK="$SRC/scripts/check-deps.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failures=0
# expected result | file that gets the include | planted include
cases=(
  "fail|kernel/values/valuecell.cpp|engine/handles.h"
  "pass|kernel/values/valuecell.cpp|engine/orvex.h"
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
  "fail|QTgui/mainwindow.cpp|base/fmterror.h"
  "fail|tkfview/viewer.cpp|sniffer/sniftables.h"
  "fail|tools/profcollect.cpp|core/dbgsnapshot.h"
  "fail|console/browse.cpp|sniffer/csvsniffer.h"
  "fail|QTgui/src/import/csvreader.cpp|sniffer/columndetect.h"
  "pass|QTgui/src/import/csvreader.cpp|engine/orveximport.h"
  "pass|tkfview/viewer.cpp|engine/orvexhost.h"
  "pass|console/browse.cpp|engine/orvexhost.h"
  "pass|tools/profcollect.cpp|engine/exitstatus.h"
  "fail|kernel/engine/orvex.h|state/threadslots.h"
  "fail|kernel/engine/orvexconf.h|base/fmterror.h"
  "fail|kernel/engine/orveximport.h|sniffer/columndetect.h"
  "pass|kernel/engine/orvexhost.h|engine/orveximport.h"
  "pass|kernel/base/kstring.cpp|engine/orvexconf.h"
  "pass|kernel/rsbridge/rsbridge.cpp|engine/orvexconf.h"
  "pass|orvexpkg/package.cpp|mainwindow.h"
  "pass|tools/profcollect.cpp|QtCore/qstring.h"
  "pass|tools/asciiconv/acrun.cpp|files/datasets/datasetformat.h"
  "fail|tools/asciiconv/acrun.cpp|files/datasets/datasethandlers.h"
  "fail|plotcore/charts/chartsmanager.cpp|windows/gfxwindow.h"
  "fail|plotcore/windows/gfxwindow.cpp|scene/ovgraphicsscene.h"
  "fail|plotcore/model/graphcopy.cpp|properties/graphpreferences.h"
  "fail|plotcore/io/graphjson.cpp|container/graphicscontainer.h"
  "fail|plotcore/container/graphicscontainer.cpp|gui/virtualdisplay.h"
  "pass|plotcore/scene/ovproxywidget.cpp|windows/gfxwindow2d.h"
  "pass|plotcore/gui/guiexports.cpp|container/graphicscontainer.h"
  "pass|plotcore/scene/scenemenu.cpp|icons/iconfactory.h"
  "fail|QTgui/src/framework/icore.cpp|pages/orvexpage.h"
  "fail|QTgui/src/framework/utils/savefile.cpp|common/guiutils.h"
  "fail|QTgui/src/common/guiutils.cpp|preferences/preferencesdata.h"
  "fail|QTgui/src/symbols/symboldata.cpp|execution/commandaction.h"
  "fail|QTgui/src/codeedit/lexer/lexerorvex.cpp|editor/sourcewindow.h"
  "fail|QTgui/src/pages/orvexpage.cpp|app/mainwindow.h"
  "fail|QTgui/src/editor/page/editorwindowhosting.cpp|search/sourcebrowser.h"
  "fail|QTgui/src/data/matrixeditor.cpp|import/importdialogfactory.h"
  "fail|QTgui/src/gfx/gfxpage.cpp|state/workspace.h"
  "pass|QTgui/src/app/mainwindow.cpp|framework/icore.h"
  "fail|QTgui/src/data/matrixeditor.cpp|preferences/preferencesdata.h"
  "fail|QTgui/src/import/csvreader.cpp|framework/icore.h"
  "pass|QTgui/src/import/csvreader.cpp|data/dataimporthook.h"
  "pass|QTgui/src/data/matrixeditor.cpp|command/commandpage.h"
  "pass|QTgui/src/search/sourcebrowser.cpp|editor/page/editorwindow.h"
  "pass|QTgui/src/editor/sourcewindow.cpp|editor/page/editorwindow.h"
  "pass|QTgui/src/gfx/gfxpage.cpp|scene/ovgraphicsview.h"
  "fail|QTgui/src/pages/errorhtml.cpp|base/fmterror.h"
  "pass|QTgui/src/pages/errorhtml.cpp|engine/orvex.h"
  "fail|QTgui/mainwindow.cpp|<core/errors.h>|core/errors.h"
  "fail|kernel/values/valuecell.cpp|<core/errors.h>|core/errors.h"
  "fail|tools/profcollect.cpp|<state/workspace.h>|state/workspace.h"
  "fail|kernel/engine/orvex.h|<state/threadslots.h>|state/threadslots.h"
  "pass|QTgui/mainwindow.cpp|<QtCore/qstring.h>"
  "fail|QTgui/src/data/matrixeditor.cpp|\"../../../kernel/core/errors.h\"|core/errors.h"
  "fail|kernel/values/valuecell.cpp|\"../core/errors.h\"|core/errors.h"
  "pass|kernel/values/valuecell.cpp|\"../values/valuetypes.h\""
  "fail|kernel/parser/srcscan.l|compiler/libindex.h"
  "fail|kernel/parser/srcgrammar.y|engine/handles.h"
  "fail|kernel/files/hdf5/h5reader.h|h5stream.h"
  "fail|kernel/files/databases/sqlgatelib.h|sqlgate.h"
  "pass|kernel/files/hdf5/h5reader.h|h5read/h5stream.h"
  "pass|kernel/core/errors.cpp|errors.h"
  "fail|kernel/values/valuecell.cpp|@#define PLANTED_H \"compiler/dataloop.h\"\n#include PLANTED_H|compiler/dataloop.h"
  "fail|kernel/values/valuecell.cpp|@#include /* planted */ \"compiler/dataloop.h\"|compiler/dataloop.h"
  "fail|kernel/values/valuecell.cpp|@#include \\\\\n\"compiler/dataloop.h\"|compiler/dataloop.h"
  "fail|console/browse.cpp|@#define PLANTED_H <state/workspace.h>\n# include PLANTED_H|state/workspace.h"
  "fail|kernel/values/valuecell.cpp|@#include PLANTED_H|PLANTED_H"
  "pass|kernel/engine/progrun.cpp|@#define PLANTED_H \"values/valuecell.h\"\n#include PLANTED_H"
  "pass|kernel/engine/progrun.cpp|@#include /* planted */ \\\\\n\"values/valuecell.h\""
  "fail|tecplot/brg/brgrun.cpp|core/errors.h"
  "fail|tecplot/pgd/pgd.cpp|engine/handles.h"
  "pass|tecplot/brg/brg.h|graphics/bridgewire.h"
  "pass|tecplot/pgd/pgd.cpp|graphics/bridgehost.h"
  "pass|tecplot/brg/viewerlaunch.cpp|base/process.h"
  "fail|tools/orvexprof/profreport.cpp|core/profrecords.h"
)
# The include cases of the part: every N-th from the K-th.
if [[ "$PART" == includes* ]]; then
  share=${PART#includes }
  all_cases=("${cases[@]}")
  cases=()
  for ((i = ${share%/*} - 1; i < ${#all_cases[@]}; i += ${share#*/})); do cases+=("${all_cases[$i]}"); done
elif [ "$PART" = rest ] || [ "$PART" = calls ]; then
  cases=()
fi
# A copy of the kernel, the console, the graph library and the desktop's sources with the READMEs
# that order them, in folder $1; each case plants its include in it and is undone before the next.
make_tree() {
    mkdir -p "$1/QTgui"
    cp -r "$SRC/kernel" "$1/kernel"
    cp -r "$SRC/console" "$1/console"
    cp -r "$SRC/plotcore" "$1/plotcore"
    cp -r "$SRC/QTgui/src" "$1/QTgui/src"
    cp "$SRC/QTgui/README.md" "$1/QTgui/README.md"
}
# The host programs' files of a case are made fresh: those folders hold no kernel copy.
HOSTS="QTgui tkfview tools orvexpkg tecplot"
# Runs every $2-th case from the $3-th (from 0) on the tree $1; prints one line per failed case.
run_cases() {
    local tree=$1 step=$2 first=$3 i expect file header made line out rc
    for ((i = first; i < ${#cases[@]}; i += step)); do
        IFS='|' read -r expect file header named <<<"${cases[$i]}"
        # A case's include is a quoted name, or written out whole ("<a/b.h>", "\"../a/b.h\"") with the
        # name the check gives it after the next bar; after "@", the lines planted, \n between them
        # (a macro's #define and its include, a comment in the include, a line continued).
        written=$header
        [[ "$header" == [\<\"@]* ]] || written="\"$header\""
        [ -n "$named" ] || named=$header
        made=""
        if [[ "$file" != QTgui/src/* && " $HOSTS " == *" ${file%%/*} "* ]]; then
            made=$tree/$file
            [ -d "$tree/${file%%/*}" ] || made=$tree/${file%%/*}
            mkdir -p "$(dirname "$tree/$file")"
            : >"$tree/$file"
        fi
        if [ ! -f "$tree/$file" ]; then
            echo "case $file: no such file in the tree"
            continue
        fi
        [ -n "$made" ] || cp "$tree/$file" "$tree.original"
        if [[ "$written" == @* ]]; then printf '%b\n' "${written#@}" >>"$tree/$file"
        else printf '#include %s\n' "$written" >>"$tree/$file"; fi
        # The planted include's first line.
        line=$(grep -nE '^[[:space:]]*#[[:space:]]*include' "$tree/$file" | tail -n 1 | cut -d: -f1)
        set +e
        out=$("$CHECK" "$tree" 2>&1)
        rc=$?
        set -e
        if [ -n "$made" ]; then rm -rf "$made"; else cp "$tree.original" "$tree/$file"; fi
        if [ "$expect" = fail ]; then
            if [ "$rc" -ne 1 ] || [[ "$out" != *"$file:$line: "*"\"$named\""* ]]; then
                echo "case $file + $header: expected a reported violation (rc $rc): $out"
            fi
        elif [ "$rc" -ne 0 ]; then
            echo "case $file + $header: expected no violation (rc $rc): $out"
        fi
    done
}
# Runs the case runner $1 on the four trees side by side, worker w on every fourth case from the
# w-th; adds the failed cases to failures.
WORKERS=4
run_on_trees() {
    local runner=$1 w
    for ((w = 0; w < WORKERS; w++)); do
        "$runner" "$w" >"$WORK/failed$w" &
    done
    wait
    for ((w = 0; w < WORKERS; w++)); do
        if [ -s "$WORK/failed$w" ]; then
            cat "$WORK/failed$w" >&2
            failures=$((failures + $(grep -c "^case " "$WORK/failed$w")))
        fi
    done
}
include_worker() {
    make_tree "$WORK/tree$1"
    run_cases "$WORK/tree$1" "$WORKERS" "$1"
}
if [ "$PART" = rest ]; then make_tree "$WORK/tree0" # its checks take the one tree
else run_on_trees include_worker; fi
[[ "$PART" != includes* ]] || {
    [ "$failures" -eq 0 ] && echo "check-deps self-check: ${#cases[@]} include cases as expected"
    exit "$failures"
}
tree="$WORK/tree0"
if [ "$PART" != calls ]; then # the checks of the tree as a whole: not in the call cases' part
# Runs the check on the tree (and the further arguments from $4 on): a failure is counted unless it
# exits with $1 and prints $2 (case $3).
expect_check() {
    local out rc
    set +e
    out=$("$CHECK" "$tree" "${@:4}" 2>&1)
    rc=$?
    set -e
    if [ "$rc" -ne "$1" ] || [[ "$out" != *"$2"* ]]; then
        echo "case $3: expected exit $1 with \"$2\" (rc $rc): $out" >&2
        failures=$((failures + 1))
    fi
}
# A kernel, graph library or desktop directory that its order does not name fails the check.
for dir in kernel/newfeature plotcore/newkind QTgui/src/newpage; do
    mkdir -p "$tree/$dir"
    printf '#include "values/valuetypes.h"\n' >"$tree/$dir/x.cpp"
    expect_check 1 "$dir: directory not in the order" "$dir"
    rm -rf "${tree:?}/$dir"
done
# READMEs edited: the desktop's declared uses (a use that no include makes, a use of a directory
# not before the user in the order, a directory without its line) fail the check; a kernel without
# its list of public headers and desktop sources without an order are refused.
# README | sed edit | exit status | expected message
readme_cases=(
  'QTgui/README.md|s/^uses gfx: .*/& symbols/|1|QTgui/README.md: uses gfx: no include of symbols makes that use'
  'QTgui/README.md|s/^uses gfx: .*/& app/|1|QTgui/README.md: uses gfx: app is not a directory before gfx in the order'
  'QTgui/README.md|/^uses help:/d|1|QTgui/README.md: no "uses help:" line'
  'kernel/README.md|/^public:/d|2|no "public:" line in kernel/README.md'
  'QTgui/README.md|/^order:/d|2|no "order:" line in QTgui/README.md'
)
for c in "${readme_cases[@]}"; do
    IFS='|' read -r readme edit status want <<<"$c"
    cp "$tree/$readme" "$tree.readme"
    sed -i "$edit" "$tree/$readme"
    expect_check "$status" "$want" "$readme $edit"
    cp "$tree.readme" "$tree/$readme"
done

# A build folder without the kernel's objects, or none at all, checks no call: refused, not passed.
mkdir -p "$WORK/emptybuild/kernel/CMakeFiles"
for build in "$WORK/emptybuild" "$WORK/nosuchbuild"; do
    expect_check 2 "no kernel objects under $build" "build $build" "$build"
done
# So are the other checks' folders that do not exist or hold no source.
mkdir -p "$WORK/nosources"
for script in check-wiring check-errnums; do
    for place in "$WORK/nosuchfolder" "$WORK/nosources"; do
        set +e
        out=$("$SRC/scripts/$script.sh" "$place" 2>&1)
        rc=$?
        set -e
        if [ "$rc" -ne 2 ] || [[ "$out" != *"$place"* ]]; then
            echo "case $script $place: expected exit 2 naming it (rc $rc): $out" >&2
            failures=$((failures + 1))
        fi
    done
done
# A host's build file that gives the kernel's folders as include folders, or links the kernel
# library itself, fails: the hosts take the kernel through the embedding targets.
# build file | planted line
build_cases=(
  'tools/orvexprof/CMakeLists.txt|target_include_directories(orvexprof_reader PUBLIC ${CMAKE_SOURCE_DIR}/kernel)'
  'tecplot/brg/CMakeLists.txt|target_link_libraries(brg PRIVATE orvex_kernel orvex_tecio)'
  'tkfview/CMakeLists.txt|target_include_directories(tkfview PRIVATE ../kernel/core)'
)
for c in "${build_cases[@]}"; do
    IFS='|' read -r file text <<<"$c"
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$text" >"$tree/$file"
    expect_check 1 "$file:1: ${file%%/*} may not take the kernel's folders or library" "$file"
    rm -rf "${tree:?}/${file%%/*}"
done

fi
# Calls and declarations against the objects: a function the kernel defines in core/ (or compiler/)
# declared in a lower header, also after attributes or with a std::string result (whose symbol carries
# an ABI tag), or called by a lower object, fails; the same from engine/ passes.
# expected result | decl: header that gets the line, or call: source of an object that calls | line
call_cases=(
  "fail|decl|kernel/values/valuecell.h|int32_t valCopySparse(ValueCell* c);"
  "fail|decl|kernel/state/outputsinks.h|void coreRegisterHandlers();"
  "fail|decl|kernel/hashpool/sorttables.h|void outputRegisterSinks();"
  "fail|decl|kernel/values/valuecell.h|[[nodiscard]] int32_t valCopySparse(ValueCell* c);"
  "fail|decl|kernel/values/valuecell.h|[[nodiscard]] [[gnu::pure]] int32_t valCopySparse(ValueCell* c);"
  "fail|decl|kernel/values/valuecell.h|std::string undefEncodePath(const char* path);"
  "pass|decl|kernel/engine/handles.h|int32_t valCopySparse(ValueCell* c);"
  "pass|decl|kernel/engine/handles.h|[[nodiscard]] std::string undefEncodePath(const char* path);"
  "fail|decl|kernel/values/valuecell.h|int32_t valCopySparse(ValueCell* c, const Opts& o = {});"
  "fail|decl|kernel/values/valuecell.h|int32_t valCopySparse(ValueCell* c, Opts o = Opts{1, 2});"
  "fail|call|kernel/values/plantedcall.cpp|valCopySparse"
  "fail|call|kernel/base/plantedcall.cpp|valCopySparse"
  "pass|call|kernel/engine/plantedcall.cpp|valCopySparse"
  "fail|call|kernel/linalgkit/plantedcall.cpp|valCopySparse|linalgkit"
  "fail|call|kernel/delimtext/plantedcall.cpp|valCopySparse|orvex_delimtext"
  "fail|call|kernel/linalgkit/plantedhold.cpp|valCopySparse|linalgkit_holdpool"
)
# Runs every $3-th call case from the $4-th (from 0) on the tree $1 with the object copy $2; prints
# one line per failed case. A call case's object is of the kernel library, or of the target the
# build makes in the source's directory that its fifth field names.
run_call_cases() {
    local tree=$1 build=$2 step=$3 first=$4 i expect kind file text target want obj out rc
    local objs=$build/kernel/CMakeFiles/orvex_kernel.dir
    mkdir -p "$build/kernel"
    cp -rs "$BUILD/kernel/." "$build/kernel/" # every kernel-side target's objects
    for ((i = first; i < ${#call_cases[@]}; i += step)); do
        IFS='|' read -r expect kind file text target <<<"${call_cases[$i]}"
        if [ "$kind" = decl ]; then
            cp "$tree/$file" "$tree.original"
            printf '%s\n' "$text" >>"$tree/$file"
            want="$file:$(wc -l <"$tree/$file"): "
        else
            printf 'struct ValueCell;\nint %s(ValueCell*);\nint plantedCall(ValueCell* c) { return %s(c); }\n' \
                "$text" "$text" >"$tree/$file"
            if [ -n "$target" ]; then obj=$build/$(dirname "$file")/CMakeFiles/$target.dir/$(basename "$file").o
            else obj=$objs/${file#kernel/}.o; fi
            mkdir -p "$(dirname "$obj")"
            ${CXX:-c++} -c -o "$obj" "$tree/$file"
            want="$file: "
        fi
        set +e
        out=$("$CHECK" "$tree" "$build" 2>&1)
        rc=$?
        set -e
        if [ "$kind" = decl ]; then cp "$tree.original" "$tree/$file"; else rm -f "$tree/$file" "$obj"; fi
        if [ "$expect" = fail ]; then
            if [ "$rc" -ne 1 ] || [[ "$out" != *"$want"*" declares "* && "$out" != *"$want"*" calls $text("* ]]; then
                echo "case $kind $file + $text: expected a reported violation (rc $rc): $out"
            fi
        elif [ "$rc" -ne 0 ]; then
            echo "case $kind $file + $text: expected no violation (rc $rc): $out"
        fi
    done
}
if [ -n "$BUILD" ] && [ -d "$BUILD/kernel/CMakeFiles/orvex_kernel.dir/Unity" ]; then
    echo "check-deps self-check: the kernel's objects are compiled in batches here; the call cases run in a file-by-file build"
    call_cases=()
elif [ "$PART" = rest ]; then
    call_cases=() # their own part's
elif [ -n "$BUILD" ]; then
    call_worker() { run_call_cases "$WORK/tree$1" "$WORK/build$1" "$WORKERS" "$1"; }
    run_on_trees call_worker
fi

[ "$failures" -eq 0 ] && echo "check-deps self-check: $((${#cases[@]} + ${#call_cases[@]})) cases as expected"
exit "$failures"
