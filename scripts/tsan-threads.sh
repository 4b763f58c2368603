#!/usr/bin/env bash
# The thread tests under the thread sanitizer, in a build of their own (build-tsan/, or
# $ORVEX_TSAN_BUILD_DIR): torvex with the thread statements' language tests and the unit tests of
# the threaded parts. oneTBB is rebuilt first from the source package of the installed one, with the
# sanitizer's instrumentation: the system library's task handoffs are invisible to the sanitizer,
# which then reports every cell a task hands back at the join as a race. Fails on any report.
# Usage: scripts/tsan-threads.sh [ctest arguments...]   (after the selection of the thread tests below,
# e.g. --repeat until-fail:3; a -R of their own replaces it)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ORVEX_TSAN_BUILD_DIR:-build-tsan}
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
JOBS=${ORVEX_JOBS:-4} # the machine is shared
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi

./scripts/install-deps.sh --tsan >&2

# oneTBB from source: the version installed, fetched through a private apt configuration whose
# source entries mirror the system's package entries (the system's own lists stay untouched).
TBB_PREFIX=$BUILD_DIR/tbb
if [ ! -f "$TBB_PREFIX/lib/cmake/TBB/TBBConfig.cmake" ]; then
  read -r src ver < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' libtbb-dev)
  apt=$BUILD_DIR/apt
  rm -rf "$apt" "$BUILD_DIR/tbb-src" "$BUILD_DIR/tbb-build"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/get"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >"$apt/parts/$(basename "$f")"
  done
  APT=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
       -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
  apt-get "${APT[@]}" update >&2
  (cd "$apt/get" && apt-get "${APT[@]}" source --download-only "$src=$ver" >&2)
  dpkg-source -x "$apt/get"/*.dsc "$BUILD_DIR/tbb-src" >&2
  cmake -S "$BUILD_DIR/tbb-src" -B "$BUILD_DIR/tbb-build" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBB_STRICT=OFF \
    -DCMAKE_INSTALL_PREFIX="$TBB_PREFIX" -DCMAKE_INSTALL_LIBDIR=lib >&2
  cmake --build "$BUILD_DIR/tbb-build" --parallel "$JOBS" >&2
  cmake --install "$BUILD_DIR/tbb-build" >&2
  rm -rf "$apt" "$BUILD_DIR/tbb-build"
fi

# The project against it.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DORVEX_SANITIZE=thread -DORVEX_BUILD_BENCH=OFF \
    -DTBB_DIR="$TBB_PREFIX/lib/cmake/TBB" >&2
fi
TARGETS=(torvex test_compiler test_core_executor test_state test_hashpool_addressset test_hashpool_sort
         test_sniffer_threads test_linalgkit test_numeric_fft test_matrix_sort test_output_builtins
         test_delimtext_delimread dlibtest dlibother test_console)
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${TARGETS[@]}" >&2

# The thread tests: the thread statements in the language and the compiler, the executor, the
# engine lock, the parallel hash tables, sorts and FFT stages, long sprintf columns formatted in
# chunks, the delimited reader's chunks, the threaded sniffer, the math threads, the console's failed
# writes of standard output from thread tasks.
TESTS='^lang/threads/|^lang/parser/threadfor$|^ThreadStatements\.|^ThreadStores\.|^Executor\.|^LockFixture\.'
TESTS+='|^AddressSet\.|^Hashpool|^SniffThreads\.|^LkThreads\.|^FftEngine\.|^lang/linalg/fft/fft_long_bits$'
TESTS+='|^lang/matrix/sort/sort_long_bits$|^lang/matrix/sets/unique_long$|^SortLayer\.HeapRowSortTakesTheParallelSort'
TESTS+='|^Builtins\.SprintfLongColumn|^lang/output/sprintf_many_rows$|^lang/output/sprintf_in_threads$'
TESTS+='|^DelimRead\.|^lang/support/loadd_long_text$|^ConsoleHooks\.OutputFailuresOfManyThreads'
export LD_LIBRARY_PATH=$TBB_PREFIX/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# The suppressions (tests/tsan.supp) hold what the sanitizer cannot see through; options of the
# caller's TSAN_OPTIONS come after and win.
export TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" --timeout 600 -R "$TESTS" "$@"
