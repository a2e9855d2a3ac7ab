#!/usr/bin/env bash
# Builds the tree with clang under AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder (build-asan/) and runs every test there. Any sanitizer report fails the test that made
# it. Arguments are handed to ctest, so `scripts/sanitize.sh -R core` runs a part of the suite.
# JOBS sets the parallelism of the build and of the tests (default: every core). TARGETS limits
# the build to the targets named (e.g. "test_batch_core_buildinfo test_core_privilegedlink"), for
# a disk too small for the whole tree: build and run one area after the other, deleting each
# area's test programs once it passed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"

# The sanitizers' runtime comes in its own package, which the ordinary build does not need.
"$root/scripts/install-deps.sh" clang lld libclang-rt-dev

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f "$build/build.ninja" ]; then
    # Line tables are enough for the reports' stack traces and keep the tree a fraction of its
    # size with full debug information.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="$sanitize" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize -fuse-ld=lld" \
        -DCMAKE_SHARED_LINKER_FLAGS="$sanitize -fuse-ld=lld" \
        -DVELTRANE_TEST_TIMEOUT=600
fi
# shellcheck disable=SC2086 # the target names are meant to split
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}

# Qt and the system libraries are not instrumented: the sanitizers see what our code does with
# their memory, not what they do themselves. A leak report fails the test as any other does.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Leaks that belong to system libraries alone are listed in lsan.supp.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
