#!/usr/bin/env bash
# Times the headless exporter on one company with many assets, against the floor of reading
# the same rows: isql-fb running the six loader queries of the export on the same database.
#
#     bench/export-bench.sh [BUILD_FOLDER]        (default: the repository's build folder)
#
# Environment: BENCH_SIZES (generated assets per installation, default "1000 10000 100000"),
# BENCH_RUNS (runs per figure, the best is shown, default 3), BENCH_WORK (folder for the
# installations, default a new temporary folder, removed at the end unless BENCH_KEEP=1).
#
# It only prints figures; no time makes it fail. It exits 1 when it cannot measure: a program
# missing, an installation that cannot be built, a query or an export that fails.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" 2>/dev/null && pwd) || {
    echo "export-bench: no build folder ${1:-$here/build}" >&2
    exit 1
}
sizes=${BENCH_SIZES:-"1000 10000 100000"}
runs=${BENCH_RUNS:-3}

fail() {
    echo "export-bench: $*" >&2
    exit 1
}

demo=$build/src/demo/mirabos-rendo-demo
[[ -x $demo ]] || fail "$demo is missing; build the target mirabos-rendo-demo first"
exporter=$build/src/main/mirabos-rendo-export
if [[ ! -x $exporter ]]; then
    exporter=$(find "$build" -name mirabos-rendo-export -type f -perm -u+x -print -quit 2>/dev/null || true)
fi
if [[ -z $exporter ]]; then
    echo "export-bench: mirabos-rendo-export is not built in $build; only the floor is measured" >&2
fi
command -v isql-fb >/dev/null || fail "isql-fb is missing (package firebird3.0-utils)"
[[ -x /usr/bin/time ]] || fail "/usr/bin/time is missing (package time)"
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "BENCH_RUNS must be a positive number, not '$runs'"
for size in $sizes; do
    [[ $size =~ ^[0-9]+$ ]] || fail "BENCH_SIZES holds '$size', which is not a number"
done

if [[ -n ${BENCH_WORK:-} ]]; then
    mkdir -p "$BENCH_WORK"
    work=$(cd "$BENCH_WORK" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")
fi
cleanup() {
    if [[ ${BENCH_KEEP:-0} != 1 ]]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT

now_ns() { date +%s%N; }
# Seconds with three decimals from nanoseconds.
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

# The six loader queries of the export in their loader order, the small-amount one with the
# fiscal year's ends as literals where the export binds them as parameters.
write_floor_queries() {
    local file=$1 kishu=$2 kimatu=$3 method
    : >"$file"
    for method in 1 2 3 5 4 6; do
        {
            echo "SELECT KS.*,K.KNAME FROM KS_SISAN KS"
            echo "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)"
            if [[ $method == 5 ]]; then
                echo "WHERE (KS.GSHOUHOU=5)"
                echo "AND (KS.SYUTODATE>=TIMESTAMP '$kishu' AND KS.SYUTODATE<=TIMESTAMP '$kimatu')"
            else
                echo "WHERE KS.GSHOUHOU=$method"
            fi
            echo "ORDER BY KS.KANRI,KS.REC;"
        } >>"$file"
    done
}

# isql-fb on the company database, embedded, with the lock folder the programs use.
isql_company() {
    FIREBIRD_LOCK=$lock isql-fb -q -b -user SYSDBA -ch SJIS_0208 "$@" "$database"
}

results=()
for size in $sizes; do
    root=$work/assets-$size
    rm -rf "$root"
    echo "building an installation with $size generated assets in slot 1 ..." >&2
    if ! "$demo" --root "$root" --assets "$size" >"$work/demo-$size.txt" 2>"$work/demo-$size.err"; then
        cat "$work/demo-$size.err" >&2
        fail "the sample installation with $size assets could not be built"
    fi
    password=$(awk '$1 == "operator" && $2 == "10" && $3 == "password" { print $4; exit }' "$work/demo-$size.txt")
    slot_line=$(awk '$1 == "slot" && $2 == "1" { print; exit }' "$work/demo-$size.txt")
    folder=$(awk '{ print $3 }' <<<"$slot_line")
    assets=$(sed -n 's/.*closing day [0-9]*, \([0-9]*\) assets.*/\1/p' <<<"$slot_line")
    [[ -n $password && -n $folder && -n $assets ]] || fail "the demo's report is not as expected: $work/demo-$size.txt"
    database=$(find "$folder" -maxdepth 1 -name '*.fdb' -print -quit)
    [[ -n $database ]] || fail "no company database in $folder"
    lock=$root/run/firebird-lock
    [[ -d $lock ]] || { mkdir -p "$root/run" && mkdir -m 700 "$lock"; }

    printf 'SET LIST ON;\nSELECT FIRST 1 KISHU, KIMATU FROM ACCDEF1;\n' >"$work/year.sql"
    isql_company -i "$work/year.sql" >"$work/year.txt" 2>&1 || fail "reading the fiscal year failed: $(cat "$work/year.txt")"
    kishu=$(awk '$1 == "KISHU" { print $2 " " $3 }' "$work/year.txt")
    kimatu=$(awk '$1 == "KIMATU" { print $2 " " $3 }' "$work/year.txt")
    [[ -n $kishu && -n $kimatu ]] || fail "no fiscal year in $database"
    write_floor_queries "$work/floor.sql" "$kishu" "$kimatu"

    floor_best=
    for ((run = 0; run < runs; ++run)); do
        start=$(now_ns)
        isql_company -i "$work/floor.sql" >/dev/null 2>"$work/floor.err" || fail "the floor queries failed: $(cat "$work/floor.err")"
        elapsed=$(($(now_ns) - start))
        [[ -s $work/floor.err ]] && fail "the floor queries reported: $(cat "$work/floor.err")"
        if [[ -z $floor_best ]] || ((elapsed < floor_best)); then floor_best=$elapsed; fi
    done

    export_best=
    peak_kb=0
    file_bytes=
    if [[ -n $exporter ]]; then
        out=$work/export-$size.xml
        for ((run = 0; run < runs; ++run)); do
            rm -f "$out"
            start=$(now_ns)
            status=0
            env MBRENDO_ROOT="$root" MBRENDO_PASSWORD="$password" /usr/bin/time -v -o "$work/time.txt" \
                "$exporter" --operator 10 --rec 1 --out "$out" >"$work/export.out" 2>&1 || status=$?
            elapsed=$(($(now_ns) - start))
            if ((status != 0)); then
                cat "$work/export.out" >&2
                fail "mirabos-rendo-export ended with status $status on $size assets"
            fi
            [[ -f $out ]] || fail "mirabos-rendo-export wrote no file on $size assets"
            rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
            if ((rss > peak_kb)); then peak_kb=$rss; fi
            if [[ -z $export_best ]] || ((elapsed < export_best)); then export_best=$elapsed; fi
        done
        file_bytes=$(stat -c %s "$out")
    fi

    if [[ -n $export_best ]]; then
        results+=("$(awk -v a="$assets" -v e="$export_best" -v f="$floor_best" -v m="$peak_kb" -v b="$file_bytes" \
            'BEGIN { printf "%9d %10.3f %9.3f %7.2f %14.1f %13d", a, e / 1e9, f / 1e9, e / f, m / 1024, b }')")
    else
        results+=("$(awk -v a="$assets" -v f="$floor_best" \
            'BEGIN { printf "%9d %10s %9.3f %7s %14s %13s", a, "-", f / 1e9, "-", "-", "-" }')")
    fi
    echo "$size: floor $(seconds "$floor_best") s${export_best:+, export $(seconds "$export_best") s}" >&2
    # The next size builds anew; the databases of this one are no longer needed.
    [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$root"
done

echo
echo "export benchmark: $(date '+%Y-%m-%d %H:%M'), $(nproc) processors," \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown)"
echo "build: $build; best of $runs runs; floor: isql-fb, the six loader queries, output discarded"
printf '%9s %10s %9s %7s %14s %13s\n' "assets" "export s" "floor s" "ratio" "peak RSS MiB" "file bytes"
for row in "${results[@]}"; do
    echo "$row"
done
