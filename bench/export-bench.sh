#!/usr/bin/env bash
# Times the headless exporter on one company with many assets, against the floor of reading
# the same rows: isql-fb running the six loader queries of the export on the same database.
# Beside the stand-alone figures it times the same export as a client of a database server:
# a throw-away Firebird server (scripts/fb-test-server.sh on 127.0.0.1, loading the build's
# rendo_udr) holds an installation made through it, and the exporter logs on with
# --client-server; the floor is then isql-fb through the same server.
#
#     bench/export-bench.sh [BUILD_FOLDER]        (default: the repository's build folder)
#
# Environment: BENCH_SIZES (generated assets per installation, default "1000 10000 100000"),
# BENCH_RUNS (runs per figure, the best is shown, default 3), BENCH_WORK (folder for the
# installations, default a new temporary folder, removed at the end unless BENCH_KEEP=1),
# BENCH_PORT (the server's port, default 3061), BENCH_CLIENT_SERVER=0 (stand-alone only).
#
# It only prints figures; no time makes it fail. It exits 1 when it cannot measure: a program
# missing, an installation that cannot be built, a query or an export that fails, a server
# that does not start. The server is stopped at the end, also on failure.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" 2>/dev/null && pwd) || {
    echo "export-bench: no build folder ${1:-$here/build}" >&2
    exit 1
}
sizes=${BENCH_SIZES:-"1000 10000 100000"}
runs=${BENCH_RUNS:-3}
port=${BENCH_PORT:-3061}
client_server=${BENCH_CLIENT_SERVER:-1}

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
[[ $client_server == 0 || $client_server == 1 ]] || fail "BENCH_CLIENT_SERVER must be 0 or 1, not '$client_server'"
udr=$build/udr
if [[ $client_server == 1 ]]; then
    [[ $port =~ ^[0-9]+$ ]] || fail "BENCH_PORT must be a port number, not '$port'"
    if [[ -z $exporter ]]; then
        client_server=0
    elif [[ ! -f $udr/librendo_udr.so ]]; then
        echo "export-bench: $udr/librendo_udr.so is not built (target rendo_udr); only stand-alone is measured" >&2
        client_server=0
    fi
fi

if [[ -n ${BENCH_WORK:-} ]]; then
    mkdir -p "$BENCH_WORK"
    work=$(cd "$BENCH_WORK" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")
fi
server_dir=$work/fbserver
cleanup() {
    if [[ $client_server == 1 ]]; then
        "$here/scripts/fb-test-server.sh" stop "$server_dir" >/dev/null || true
    fi
    if [[ ${BENCH_KEEP:-0} != 1 ]]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

now_ns() { date +%s%N; }
# Seconds with three decimals from nanoseconds.
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

# The export's queries in their loader order: the chart of accounts and the register's columns
# read once, then the six loader queries, each naming the columns its loader reads, the
# small-amount one with the fiscal year's ends as literals where the export binds them as
# parameters.
write_floor_queries() {
    local file=$1 kishu=$2 kimatu=$3 method head="KANRI,MEISYOU,SYUTODATE,TAIYOUYY"
    local -A columns=(
        [1]="$head,SYUTOKIN,KISOKIN,SYOURITU,FUTUSYOUKIN,WARISYOUKIN,SYOUKINKEI,MATUMISYOUKIN,SYOUKIKANSTR,SYOUKIKANEND"
        [2]="$head,SYUTOKIN,KISOKIN,SYOURITU,FUTUSYOUKIN,WARISYOUKIN,SYOUKINKEI,MATUMISYOUKIN,SYOUKIKANSTR,SYOUKIKANEND,KAITEISYUTOKUKAGAKU,KAITEISYUTOKUKAGAKU_INPUT,ISINPKAITEISYUTOKUKAGAKU,TEIRITU250,TEIRITU200,SYUTOKUKAGAKUCHOSEI"
        [3]="$head,KISOKIN,SYOUKINKEI,SYOUKIKANSTR,SYOUKIKANEND"
        [5]="$head,SYUTOKIN"
        [4]="$head,KISOKIN,SYOUKINKEI,SYOUKIKANSTR,SYOUKIKANEND"
        [6]="$head,SYUTOKIN,ZANKAHOSYOUGAKU,FUTUSYOUKIN,SYOUKIKANSTR,SYOUKIKANEND"
    )
    {
        echo "SELECT KCODE,KNAME FROM KAMOKUMST;"
        echo "SELECT TRIM(RDB\$FIELD_NAME) FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME='KS_SISAN';"
    } >"$file"
    for method in 1 2 3 5 4 6; do
        {
            echo "SELECT KS.${columns[$method]//,/,KS.},KS.KCODE FROM KS_SISAN KS"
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

# isql-fb on the company database through the server, as the user the programs log on with.
isql_remote() {
    isql-fb -q -b -user STELKO -password vorapt -ch SJIS_0208 "$@" "localhost/$port:$database"
}

# Builds an installation of SIZE assets in ROOT (extra builder options after them) and sets
# password, assets and database from its report.
build_installation() {
    local size=$1 root=$2 tag=$3 slot_line folder
    shift 3
    if ! "$demo" --root "$root" --assets "$size" "$@" >"$work/demo-$tag.txt" 2>"$work/demo-$tag.err"; then
        cat "$work/demo-$tag.err" >&2
        fail "the sample installation ($tag) with $size assets could not be built"
    fi
    password=$(awk '$1 == "オペレータ" && $2 == "10" && $3 == "パスワード" { print $4; exit }' "$work/demo-$tag.txt")
    slot_line=$(awk '$1 == "データ" && $2 == "1" { print; exit }' "$work/demo-$tag.txt")
    folder=$(awk '{ print $3 }' <<<"$slot_line")
    assets=$(sed -n 's/.*、資産 \([0-9]*\) 件.*/\1/p' <<<"$slot_line")
    [[ -n $password && -n $folder && -n $assets ]] || fail "the demo's report is not as expected: $work/demo-$tag.txt"
    database=$(find "$folder" -maxdepth 1 -name '*.fdb' -print -quit)
    [[ -n $database ]] || fail "no company database in $folder"
}

# The best of the runs of the floor queries (QUERY_FUNCTION: isql_company or isql_remote), in
# nanoseconds, into floor_best.
time_floor() {
    local query=$1 run start elapsed
    floor_best=
    for ((run = 0; run < runs; ++run)); do
        start=$(now_ns)
        "$query" -i "$work/floor.sql" >/dev/null 2>"$work/floor.err" || fail "the floor queries failed: $(cat "$work/floor.err")"
        elapsed=$(($(now_ns) - start))
        [[ -s $work/floor.err ]] && fail "the floor queries reported: $(cat "$work/floor.err")"
        if [[ -z $floor_best ]] || ((elapsed < floor_best)); then floor_best=$elapsed; fi
    done
}

# The best of the export runs of slot 1 in ROOT, in nanoseconds, into export_best; the peak
# resident set into peak_kb; the file written is OUT. Further exporter options after OUT.
time_export() {
    local root=$1 out=$2 run start elapsed status rss
    shift 2
    export_best=
    peak_kb=0
    for ((run = 0; run < runs; ++run)); do
        rm -f "$out"
        start=$(now_ns)
        status=0
        env MBRENDO_ROOT="$root" MBRENDO_PASSWORD="$password" /usr/bin/time -v -o "$work/time.txt" \
            "$exporter" --operator 10 "$@" --rec 1 --out "$out" >"$work/export.out" 2>&1 || status=$?
        elapsed=$(($(now_ns) - start))
        if ((status != 0)); then
            cat "$work/export.out" >&2
            fail "mirabos-rendo-export $* ended with status $status on $size assets"
        fi
        [[ -f $out ]] || fail "mirabos-rendo-export $* wrote no file on $size assets"
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
        if ((rss > peak_kb)); then peak_kb=$rss; fi
        if [[ -z $export_best ]] || ((elapsed < export_best)); then export_best=$elapsed; fi
    done
}

if [[ $client_server == 1 ]]; then
    echo "starting a database server on 127.0.0.1:$port ..." >&2
    "$here/scripts/fb-test-server.sh" start "$server_dir" "$port" "$udr" >&2 ||
        fail "the database server did not start on port $port (BENCH_PORT chooses another)"
fi

results=()
for size in $sizes; do
    root=$work/assets-$size
    rm -rf "$root"
    echo "building an installation with $size generated assets in slot 1 ..." >&2
    build_installation "$size" "$root" "$size"
    lock=$root/run/firebird-lock
    [[ -d $lock ]] || { mkdir -p "$root/run" && mkdir -m 700 "$lock"; }

    printf 'SET LIST ON;\nSELECT FIRST 1 KISHU, KIMATU FROM ACCDEF1;\n' >"$work/year.sql"
    isql_company -i "$work/year.sql" >"$work/year.txt" 2>&1 || fail "reading the fiscal year failed: $(cat "$work/year.txt")"
    kishu=$(awk '$1 == "KISHU" { print $2 " " $3 }' "$work/year.txt")
    kimatu=$(awk '$1 == "KIMATU" { print $2 " " $3 }' "$work/year.txt")
    [[ -n $kishu && -n $kimatu ]] || fail "no fiscal year in $database"
    write_floor_queries "$work/floor.sql" "$kishu" "$kimatu"

    time_floor isql_company
    local_floor=$floor_best

    export_best=
    peak_kb=0
    file_bytes=
    out=$work/export-$size.xml
    if [[ -n $exporter ]]; then
        time_export "$root" "$out"
        file_bytes=$(stat -c %s "$out")
    fi
    local_export=$export_best
    local_peak=$peak_kb
    # The next installation is built anew; the databases of this one are no longer needed.
    [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$root"

    cs_export=
    cs_floor=
    if [[ $client_server == 1 ]]; then
        cs_root=$work/client-server-$size
        rm -rf "$cs_root"
        echo "building an installation with $size generated assets through the server ..." >&2
        build_installation "$size" "$cs_root" "cs-$size" --server "localhost/$port" \
            --udr-settings "$server_dir/root/udr/rendo_udr.conf"
        time_floor isql_remote
        cs_floor=$floor_best
        cs_out=$work/export-cs-$size.xml
        time_export "$cs_root" "$cs_out" --client-server
        cs_export=$export_best
        # The same seed makes the same data set: the client writes the same bytes.
        cmp -s "$out" "$cs_out" ||
            echo "export-bench: the client/server file of $size assets differs from the stand-alone one" >&2
        [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$cs_root"
    fi

    results+=("$(awk -v a="$assets" -v e="$local_export" -v f="$local_floor" -v c="$cs_export" -v cf="$cs_floor" \
        -v m="$local_peak" -v b="$file_bytes" '
        function s(ns) { return ns == "" ? "-" : sprintf("%.3f", ns / 1e9) }
        function r(x, y) { return x == "" || y == "" ? "-" : sprintf("%.2f", x / y) }
        BEGIN {
            printf "%9d %10s %9s %7s %10s %11s %14s %13s", a, s(e), s(f), r(e, f), s(c), s(cf),
                e == "" ? "-" : sprintf("%.1f", m / 1024), b == "" ? "-" : b
        }')")
    echo "$size: floor $(seconds "$local_floor") s${local_export:+, export $(seconds "$local_export") s}${cs_export:+, client/server export $(seconds "$cs_export") s}" >&2
done

echo
echo "export benchmark: $(date '+%Y-%m-%d %H:%M'), $(nproc) processors," \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown)"
echo "build: $build; best of $runs runs; floor: isql-fb, the six loader queries, output discarded"
if [[ $client_server == 1 ]]; then
    echo "client/server: the exporter and isql-fb as clients of a server on 127.0.0.1:$port"
fi
printf '%9s %10s %9s %7s %10s %11s %14s %13s\n' "assets" "export s" "floor s" "ratio" "c/s exp s" "c/s floor s" \
    "peak RSS MiB" "file bytes"
for row in "${results[@]}"; do
    echo "$row"
done
