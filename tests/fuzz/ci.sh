#!/usr/bin/env bash
# The fuzz step of ./test.sh: every fuzz target for a few seconds under libFuzzer (run.sh, in its
# clang build), when clang and its fuzzer runtime are installed and that build has been made once
# (tests/fuzz/run.sh): a first clang build with the sanitizers takes far longer than the step may.
# Otherwise, or with ORVEX_FUZZ_CI=0, nothing, as the corpus replays already ran in CTest.
# ORVEX_FUZZ_CI=1 always runs it, installing clang and making the build where they are missing.
# Fails on any crash or leak, and on an input that is slow when run again alone (runtargets.sh);
# every run is bounded in time. The mutations start from a
# fixed seed (ORVEX_FUZZ_SEED, default 1), so each check follows much the same course (it parts
# only where a target's coverage varies from run to run) instead of new ground each time; the
# exploring is run.sh's, from a random seed for minutes a target.
# Not the fuzz build or the runs themselves (run.sh).
# Usage: tests/fuzz/ci.sh [SECONDS]   (default $ORVEX_FUZZ_CI_SECONDS, else 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_EACH=${1:-${ORVEX_FUZZ_CI_SECONDS:-5}}
BUILD_DIR=${ORVEX_FUZZ_BUILD_DIR:-build-fuzz}
export ORVEX_FUZZ_SEED=${ORVEX_FUZZ_SEED:-1}
case ${ORVEX_FUZZ_CI:-} in
  0) echo "fuzz: skipped (ORVEX_FUZZ_CI=0)"; exit 0 ;;
  1) exec tests/fuzz/run.sh "$SECONDS_EACH" ;;
esac
runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)
if ! command -v clang++ >/dev/null 2>&1 || [ "${runtime#/}" = "$runtime" ]; then
  echo "fuzz: clang's fuzzer runtime is not installed; only the corpus replays ran"
  exit 0
fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "fuzz: no fuzz build in $BUILD_DIR (make one with tests/fuzz/run.sh); only the corpus replays ran"
  exit 0
fi
exec tests/fuzz/run.sh "$SECONDS_EACH"
