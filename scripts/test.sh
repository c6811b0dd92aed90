#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, the formatting of every C++ source
# (scripts/format-check.sh) and the direction of the includes (scripts/layer-check.sh), configure, build, every test and
# the package check; then the whole suite once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target (bench/fuzz.sh).
#
# Environment: BUILD_DIR (default build), SANITIZE_BUILD_DIR (default build-sanitize),
# FUZZ_RUNS (executions per fuzz target, default 20000), RENDO_TEST_PASSES (the passes to run,
# any of "plain sanitize fuzz"; default all three).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
sanitize_build=${SANITIZE_BUILD_DIR:-$here/build-sanitize}
passes=" ${RENDO_TEST_PASSES:-plain sanitize fuzz} "

"$here/scripts/install-deps.sh"
# Every C++ source as the committed .clang-format has it, before anything is built.
"$here/scripts/format-check.sh"
# No include under src/ pointing up the layers.
"$here/scripts/layer-check.sh"

if [[ $passes == *" plain "* ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j "$(nproc)"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    "$here/scripts/package-check.sh" "$build"
fi

if [[ $passes == *" sanitize "* ]]; then
    # Warnings are the plain build's business; the sanitizers' code changes what GCC warns about.
    cmake -S "$here" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDO_SANITIZE=ON \
        -DRENDO_WERROR=OFF
    cmake --build "$sanitize_build" -j "$(nproc)"
    # Leaks at exit belong to the Firebird and Qt libraries, which are not built with the sanitizer.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$sanitize_build" --output-on-failure -j "$(nproc)"
fi

if [[ $passes == *" fuzz "* ]]; then
    "$here/bench/fuzz.sh" "${FUZZ_RUNS:-20000}"
fi
