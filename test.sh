#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest (the fuzz corpora replayed among
# them), then the short libFuzzer step of tests/fuzz/ci.sh.
# ORVEX_SANITIZE=address,undefined ./test.sh runs the same tests in a sanitizer build, without the
# libFuzzer step (its clang build has the sanitizers already).
set -euo pipefail
cd "$(dirname "$0")"
# A full disk makes the build fail deep in a link: say so before it starts (the normal build takes
# about 4.6 GB, the sanitizer build, its kernel shared, about 3).
need_gb=6
free_gb=$(df -Pk . | awk 'NR == 2 { print int($4 / 1048576) }')
if [ "$free_gb" -lt "$need_gb" ]; then
  echo "test.sh: only ${free_gb} GB free on this disk; this build needs about ${need_gb} GB" >&2
fi
# The tests' build holds the code to no compiler warning; the sanitizer build's instrumentation
# makes the compiler warn of paths the plain build proves impossible, so it reports, not fails.
werror=ON
[ -z "${ORVEX_SANITIZE:-}" ] || werror=OFF
BUILD_DIR=$(ORVEX_WERROR=${ORVEX_WERROR:-$werror} ./scripts/build.sh | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# CTest runs one test per processor: a math kit of several threads in each of them would wait on
# its own threads' turns (minutes a test on a busy machine). Tests that need a count set their own.
# (nproc reads OMP_NUM_THREADS: the processors are counted without it.)
JOBS=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" --timeout 300
[ -n "${ORVEX_SANITIZE:-}" ] || tests/fuzz/ci.sh
