#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# included) and runs each for a number of executions, starting from the seeds in fuzz/seeds/.
#
#     bench/fuzz.sh [RUNS] [TARGET ...]        (default: 1000000 runs, every target)
#
# Environment: FUZZ_BUILD (the build folder, default build-fuzz beside the sources), FUZZ_WORK
# (the corpus grown by the runs and any crash input, default a new temporary folder, kept when
# something crashed), FUZZ_TIMEOUT (seconds one input may take, default 10), FUZZ_JOBS (processes
# that share the runs and one corpus, default 1; each runs RUNS / FUZZ_JOBS executions).
#
# Prints one line per target: executions, crashes, seconds. Exits 1 when a target crashed
# (the input that did it is named), 2 when it cannot build or run them.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-1000000}
shift || true
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: RUNS must be a positive number, not '$runs'" >&2; exit 2; }
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    targets=(fuzz_ini fuzz_cp932 fuzz_command_line fuzz_sql_parameters fuzz_xml_escape)
fi
build=${FUZZ_BUILD:-$here/build-fuzz}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-1}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: FUZZ_JOBS must be a positive number, not '$jobs'" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (package clang)" >&2; exit 2; }

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDO_FUZZ=ON -DRENDO_WERROR=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null ||
    { echo "fuzz: the fuzz build could not be configured" >&2; exit 2; }
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1 ||
    { tail -30 "$build/fuzz-build.log" >&2; echo "fuzz: the targets did not build" >&2; exit 2; }

if [[ -n ${FUZZ_WORK:-} ]]; then
    mkdir -p "$FUZZ_WORK"
    work=$(cd "$FUZZ_WORK" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
fi
crashed=0
# Leaks of the Qt and client libraries at exit are not ours to find here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

printf '%-22s %12s %8s %9s\n' target executions crashes seconds
for target in "${targets[@]}"; do
    corpus=$work/$target
    mkdir -p "$corpus" "$work/artifacts"
    cp -n "$here/fuzz/seeds/$target"/* "$corpus/" 2>/dev/null || true
    log=$work/$target.log
    start=$(date +%s%N)
    status=0
    options=(-timeout="$timeout" -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/$target-" -print_final_stats=1)
    if [[ $jobs -eq 1 ]]; then
        (cd "$work" && TMPDIR=$work "$build/fuzz/$target" -runs="$runs" "${options[@]}" "$corpus" >"$log" 2>&1) ||
            status=$?
        logs=("$log")
    else
        # libFuzzer's own jobs: each writes fuzz-<n>.log in the folder it starts in, and takes
        # up what the others add to the corpus; a crash in any job fails the whole run.
        jobdir=$work/$target.jobs
        rm -rf "$jobdir"
        mkdir -p "$jobdir"
        (cd "$jobdir" && TMPDIR=$jobdir "$build/fuzz/$target" -runs="$(((runs + jobs - 1) / jobs))" \
            -jobs="$jobs" -workers="$jobs" "${options[@]}" "$corpus" >"$log" 2>&1) || status=$?
        logs=("$jobdir"/fuzz-*.log)
    fi
    seconds=$(awk -v ns="$(($(date +%s%N) - start))" 'BEGIN { printf "%.1f", ns / 1e9 }')
    executions=$(for l in "${logs[@]}"; do sed -n 's/^stat::number_of_executed_units: *//p' "$l" | tail -1; done |
        awk '{ n += $1 } END { if (NR) print n }')
    crashes=0
    if [[ $status -ne 0 ]]; then
        crashes=1
        crashed=1
    fi
    printf '%-22s %12s %8s %9s\n' "$target" "${executions:-?}" "$crashes" "$seconds"
    if [[ $status -ne 0 ]]; then
        grep -hE "ERROR|broken:|runtime error|SUMMARY|Test unit written" "${logs[@]}" | head -8 >&2 || true
    fi
done

if [[ $crashed -ne 0 ]]; then
    echo "fuzz: a target crashed; inputs and logs are in $work" >&2
    exit 1
fi
[[ -n ${FUZZ_WORK:-} ]] || rm -rf "$work"
