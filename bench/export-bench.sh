#!/usr/bin/env bash
# Times the headless exporter on one company with many assets against the floors of the same
# work, interleaved (one run of every figure after another, best of the runs): isql-fb running
# the export's queries, the client library fetching their rows with no text work
# (export-fetch-floor), and writing and syncing a file of the export's size (dd). The same again
# as a client of a throw-away database server on 127.0.0.1 (scripts/fb-test-server.sh, loading
# the build's rendo_udr), then several clients exporting through it at once. Last the two
# start-up figures: the wizard to its first window against the smallest Qt Widgets program
# showing a dialog of the same title (both ended by the first-show probe; on DISPLAY's X
# server, else on an Xvfb started for them and ended after them, else offscreen), and the data
# selection with 9,999 slots (data-sentaku-bench). One table per part, then a line per target.
#
#     bench/export-bench.sh [BUILD_FOLDER]        (default: the repository's build folder)
#
# Environment: BENCH_SIZES (generated assets per installation, default
# "1000 10000 100000 1000000"), BENCH_RUNS (runs per figure, the best is shown, default 3),
# BENCH_WORK (folder for the installations, default a new temporary folder, removed at the end
# unless BENCH_KEEP=1), BENCH_PORT (the server's port, default 3061), BENCH_CLIENT_SERVER=0
# (stand-alone only), BENCH_CLIENTS (clients at once, default "1 4 8 16"), BENCH_CLIENTS_ASSETS
# (assets of the installation they share, default 10000), BENCH_STARTUP_RUNS (default 7),
# BENCH_STARTUP=0 (no start-up figures).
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
sizes=${BENCH_SIZES:-"1000 10000 100000 1000000"}
runs=${BENCH_RUNS:-3}
port=${BENCH_PORT:-3061}
client_server=${BENCH_CLIENT_SERVER:-1}
clients_list=${BENCH_CLIENTS:-"1 4 8 16"}
clients_assets=${BENCH_CLIENTS_ASSETS:-10000}
startup_runs=${BENCH_STARTUP_RUNS:-7}
startup=${BENCH_STARTUP:-1}

fail() {
    echo "export-bench: $*" >&2
    exit 1
}
note() { echo "$*" >&2; }

demo=$build/src/demo/mirabos-rendo-demo
exporter=$build/src/main/mirabos-rendo-export
wizard=$build/src/main/mirabos-rendo
fetch=$build/bench/export-fetch-floor
minimal=$build/bench/export-minimal-dialog
probe=$build/bench/libfirst-show-probe.so
sentaku=$build/bench/data-sentaku-bench
# An earlier build (BENCH_BASELINE: its build folder) whose exporter runs in every stand-alone
# round beside this one's, so that before and after come from the same run.
before_exporter=
if [[ -n ${BENCH_BASELINE:-} ]]; then
    before_exporter=$BENCH_BASELINE/src/main/mirabos-rendo-export
    [[ -x $before_exporter ]] || fail "BENCH_BASELINE names $BENCH_BASELINE, which holds no src/main/mirabos-rendo-export"
fi
for program in "$demo" "$exporter" "$fetch"; do
    [[ -x $program ]] || fail "$program is missing; build the targets mirabos-rendo-demo, mirabos-rendo-export and export-fetch-floor first"
done
if [[ $startup == 1 ]]; then
    for program in "$wizard" "$minimal" "$probe" "$sentaku"; do
        [[ -e $program ]] || fail "$program is missing; build the targets mirabos-rendo, export-minimal-dialog, first-show-probe and data-sentaku-bench, or set BENCH_STARTUP=0"
    done
fi
command -v isql-fb >/dev/null || fail "isql-fb is missing (package firebird3.0-utils)"
[[ -x /usr/bin/time ]] || fail "/usr/bin/time is missing (package time)"
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "BENCH_RUNS must be a positive number, not '$runs'"
[[ $startup_runs =~ ^[1-9][0-9]*$ ]] || fail "BENCH_STARTUP_RUNS must be a positive number, not '$startup_runs'"
for size in $sizes $clients_assets; do
    [[ $size =~ ^[0-9]+$ ]] || fail "BENCH_SIZES and BENCH_CLIENTS_ASSETS hold '$size', which is not a number"
done
for clients in $clients_list; do
    [[ $clients =~ ^[1-9][0-9]*$ ]] || fail "BENCH_CLIENTS holds '$clients', which is not a positive number"
done
[[ $client_server == 0 || $client_server == 1 ]] || fail "BENCH_CLIENT_SERVER must be 0 or 1, not '$client_server'"
[[ $startup == 0 || $startup == 1 ]] || fail "BENCH_STARTUP must be 0 or 1, not '$startup'"
udr=$build/udr
if [[ $client_server == 1 ]]; then
    [[ $port =~ ^[0-9]+$ ]] || fail "BENCH_PORT must be a port number, not '$port'"
    if [[ ! -f $udr/librendo_udr.so ]]; then
        note "export-bench: $udr/librendo_udr.so is not built (target rendo_udr); only stand-alone is measured"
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
# The Xvfb the start-up part starts when no X server is named (none until then).
xvfb_pid=
stop_startup_display() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
cleanup() {
    stop_startup_display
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

# Nanoseconds of the wall clock, without starting a process.
now_ns() {
    local t=${EPOCHREALTIME/[.,]/}
    echo $((10#$t * 1000))
}
# The smaller of the best so far (variable NAME, empty at first) and VALUE, into NAME.
keep_best() {
    local -n kept_best=$1
    if [[ -z $kept_best ]] || (($2 < kept_best)); then kept_best=$2; fi
}

# The export's queries in their loader order, the file's order of forms: the chart of accounts
# and the register's columns read once, then the six loader queries, each naming the columns its
# loader reads, the small-amount one with the fiscal year's ends as literals where the export
# binds them as parameters. Into WIDE the same six as the loaders ran them before they named their
# columns (every column, the account's name joined on every row): the yardstick "isql-all", which
# the export / isql target was set against.
write_floor_queries() {
    local file=$1 wide=$2 kishu=$3 kimatu=$4 method head="KANRI,MEISYOU,SYUTODATE,TAIYOUYY"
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
    : >"$wide"
    for method in 1 2 6 3 5 4; do
        echo "SELECT KS.${columns[$method]//,/,KS.},KS.KCODE FROM KS_SISAN KS" >>"$file"
        printf 'SELECT KS.*,K.KNAME FROM KS_SISAN KS\nINNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)\n' >>"$wide"
        {
            if [[ $method == 5 ]]; then
                echo "WHERE (KS.GSHOUHOU=5)"
                echo "AND (KS.SYUTODATE>=TIMESTAMP '$kishu' AND KS.SYUTODATE<=TIMESTAMP '$kimatu')"
            else
                echo "WHERE KS.GSHOUHOU=$method"
            fi
            echo "ORDER BY KS.KANRI,KS.REC;"
        } | tee -a "$wide" >>"$file"
    done
}

# The database as the client programs name it: the file (embedded) or through the server.
local_name() { echo "$database"; }
remote_name() { echo "localhost/$port:$database"; }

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
    lock=$root/run/firebird-lock
    [[ -d $lock ]] || { mkdir -p "$root/run" && mkdir -m 700 "$lock"; }
}

# The floor queries for the installation just built, into $work/floor.sql.
prepare_floor_queries() {
    printf 'SET LIST ON;\nSELECT FIRST 1 KISHU, KIMATU FROM ACCDEF1;\n' >"$work/year.sql"
    FIREBIRD_LOCK=$lock isql-fb -q -b -user SYSDBA -ch SJIS_0208 -i "$work/year.sql" "$database" \
        >"$work/year.txt" 2>&1 || fail "reading the fiscal year failed: $(cat "$work/year.txt")"
    local kishu kimatu
    kishu=$(awk '$1 == "KISHU" { print $2 " " $3 }' "$work/year.txt")
    kimatu=$(awk '$1 == "KIMATU" { print $2 " " $3 }' "$work/year.txt")
    [[ -n $kishu && -n $kimatu ]] || fail "no fiscal year in $database"
    write_floor_queries "$work/floor.sql" "$work/wide.sql" "$kishu" "$kimatu"
}

# One run of isql-fb on the floor queries (NAME: local_name or remote_name; FILE: floor.sql, the
# default, or wide.sql), nanoseconds into elapsed.
run_isql() {
    local start user=(-user SYSDBA) queries=$work/${2:-floor.sql}
    [[ $1 == remote_name ]] && user=(-user STELKO -password vorapt)
    start=$(now_ns)
    FIREBIRD_LOCK=$lock isql-fb -q -b "${user[@]}" -ch SJIS_0208 -i "$queries" "$($1)" \
        >/dev/null 2>"$work/floor.err" || fail "the floor queries failed: $(cat "$work/floor.err")"
    elapsed=$(($(now_ns) - start))
    [[ -s $work/floor.err ]] && fail "the floor queries reported: $(cat "$work/floor.err")"
    return 0
}

# One run of the fetch floor (NAME as for run_isql), nanoseconds into elapsed.
run_fetch() {
    local start login=()
    [[ $1 == remote_name ]] && login=(STELKO vorapt)
    start=$(now_ns)
    FIREBIRD_LOCK=$lock "$fetch" "$($1)" "$work/floor.sql" "${login[@]}" >"$work/fetch.out" 2>&1 ||
        fail "the fetch floor failed: $(cat "$work/fetch.out")"
    elapsed=$(($(now_ns) - start))
}

# One run of writing and syncing BYTES into a new file beside the export's, nanoseconds into
# elapsed.
run_write() {
    local start
    rm -f "$work/write-floor.bin"
    start=$(now_ns)
    dd if=/dev/zero of="$work/write-floor.bin" bs=4M count="$1" iflag=count_bytes conv=fsync status=none ||
        fail "writing $1 bytes into $work failed"
    elapsed=$(($(now_ns) - start))
    rm -f "$work/write-floor.bin"
}

# One export of slot 1 in ROOT into OUT (further exporter options after them): nanoseconds
# into elapsed, the resident peak in KiB into rss.
# The exporter run is $exporter, or the one named by run_exporter when that is set.
run_export() {
    local root=$1 out=$2 start status=0 program=${run_exporter:-$exporter}
    shift 2
    rm -f "$out"
    start=$(now_ns)
    env MBRENDO_ROOT="$root" MBRENDO_PASSWORD="$password" /usr/bin/time -v -o "$work/time.txt" \
        "$program" --operator 10 "$@" --rec 1 --out "$out" >"$work/export.out" 2>&1 || status=$?
    elapsed=$(($(now_ns) - start))
    if ((status != 0)); then
        cat "$work/export.out" >&2
        fail "$program $* ended with status $status on $size assets"
    fi
    [[ -f $out ]] || fail "$program $* wrote no file on $size assets"
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

# The runs of one kind (local_name or remote_name) on the installation in ROOT, interleaved:
# export, isql, fetch and (stand-alone only) the earlier build's export, isql-all and write, one
# of each per round. Sets best_export, best_isql, best_isql_all, best_fetch, best_write,
# best_before (empty when not run), peak_kb and before_kb.
measure_round() {
    local name=$1 root=$2 out=$3 run options=()
    [[ $name == remote_name ]] && options=(--client-server)
    best_export= best_isql= best_fetch= peak_kb=0
    [[ $name == local_name ]] && best_write= best_isql_all= best_before= before_kb=0
    for ((run = 0; run < runs; ++run)); do
        run_export "$root" "$out" "${options[@]}"
        keep_best best_export "$elapsed"
        ((rss > peak_kb)) && peak_kb=$rss
        if [[ $name == local_name && -n $before_exporter ]]; then
            run_exporter=$before_exporter run_export "$root" "$out.before"
            keep_best best_before "$elapsed"
            ((rss > before_kb)) && before_kb=$rss
            cmp -s "$out" "$out.before" || fail "the earlier build's file differs from this one's on $size assets"
            rm -f "$out.before"
        fi
        run_isql "$name"
        keep_best best_isql "$elapsed"
        if [[ $name == local_name ]]; then
            run_isql "$name" wide.sql
            keep_best best_isql_all "$elapsed"
        fi
        run_fetch "$name"
        keep_best best_fetch "$elapsed"
        if [[ $name == local_name ]]; then
            run_write "$(stat -c %s "$out")"
            keep_best best_write "$elapsed"
        fi
    done
}

# Formats a row of figures: NAME=VALUE pairs for awk, then the format by column kinds.
# Each prints "" for a figure not measured (an empty argument).
seconds() { [[ -z $1 ]] || awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { [[ -z $1 || -z $2 ]] || awk -v x="$1" -v y="$2" 'BEGIN { printf "%.2f", x / y }'; }
larger() { [[ -z $1 || -z $2 ]] || if (($1 > $2)); then echo "$1"; else echo "$2"; fi; }
mib() { [[ -z $1 ]] || awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
per_second() { [[ -z $1 || -z $2 ]] || awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
milliseconds() { [[ -z $1 ]] || awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }

if [[ $client_server == 1 ]]; then
    note "starting a database server on 127.0.0.1:$port ..."
    "$here/scripts/fb-test-server.sh" start "$server_dir" "$port" "$udr" >&2 ||
        fail "the database server did not start on port $port (BENCH_PORT chooses another)"
fi

declare -A local_before local_before_peak assets_of local_export local_isql local_isql_all local_fetch local_write local_peak local_bytes
declare -A cs_export cs_isql cs_fetch cs_peak cs_same
measured=()
for size in $sizes; do
    root=$work/assets-$size
    rm -rf "$root"
    note "building an installation with $size generated assets in slot 1 ..."
    build_installation "$size" "$root" "$size"
    prepare_floor_queries
    out=$work/export-$size.xml
    note "$size: stand-alone, $runs rounds of export, isql-fb, fetch floor and write floor ..."
    measure_round local_name "$root" "$out"
    local_export[$size]=$best_export local_isql[$size]=$best_isql local_isql_all[$size]=$best_isql_all
    local_fetch[$size]=$best_fetch
    local_before[$size]=$best_before local_before_peak[$size]=$before_kb
    local_write[$size]=$best_write local_peak[$size]=$peak_kb local_bytes[$size]=$(stat -c %s "$out")
    measured+=("$size")
    assets_of[$size]=$assets
    # The next installation is built anew; the databases of this one are no longer needed.
    [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$root"

    if [[ $client_server == 1 ]]; then
        cs_root=$work/client-server-$size
        rm -rf "$cs_root"
        note "building an installation with $size generated assets through the server ..."
        build_installation "$size" "$cs_root" "cs-$size" --server "localhost/$port" \
            --udr-settings "$server_dir/root/udr/rendo_udr.conf"
        prepare_floor_queries
        cs_out=$work/export-cs-$size.xml
        note "$size: client/server, $runs rounds of export, isql-fb and fetch floor ..."
        measure_round remote_name "$cs_root" "$cs_out"
        cs_export[$size]=$best_export cs_isql[$size]=$best_isql cs_fetch[$size]=$best_fetch
        cs_peak[$size]=$peak_kb
        # The same seed makes the same data set: the client writes the same bytes.
        if cmp -s "$out" "$cs_out"; then cs_same[$size]=yes; else cs_same[$size]=NO; fi
        rm -f "$cs_out"
        [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$cs_root"
    fi
    [[ ${BENCH_KEEP:-0} == 1 ]] || rm -f "$out"
done

# Several clients at once, each the exporter of an installation of its own (an operator logs
# on once at a time) made through the same server: the wall clock from the first start to the
# last end, best of the runs; a client that ends with another status than 0 or writes no file
# is a failure (counted over all runs, not retried).
declare -A clients_best clients_failed
clients_max=0
for clients in $clients_list; do ((clients > clients_max)) && clients_max=$clients; done
clients_each=
if [[ $client_server == 1 && $clients_max -gt 0 ]]; then
    declare -a client_password
    for ((k = 1; k <= clients_max; ++k)); do
        note "building client installation $k of $clients_max ($clients_assets assets) through the server ..."
        build_installation "$clients_assets" "$work/client-$k" "client-$k" --server "localhost/$port" \
            --udr-settings "$server_dir/root/udr/rendo_udr.conf"
        client_password[k]=$password
        clients_each=$assets
    done
    for clients in $clients_list; do
        note "$clients clients at once, $runs runs ..."
        failed=0
        wall_best=
        for ((run = 0; run < runs; ++run)); do
            pids=()
            start=$(now_ns)
            for ((k = 1; k <= clients; ++k)); do
                rm -f "$work/client-$k.xml"
                env MBRENDO_ROOT="$work/client-$k" MBRENDO_PASSWORD="${client_password[k]}" "$exporter" \
                    --operator 10 --client-server --rec 1 --out "$work/client-$k.xml" \
                    >"$work/client-$k.out" 2>&1 &
                pids+=($!)
            done
            for ((k = 1; k <= clients; ++k)); do
                if ! wait "${pids[k - 1]}" || [[ ! -f $work/client-$k.xml ]]; then
                    failed=$((failed + 1))
                    note "export-bench: client $k of $clients failed: $(head -c 300 "$work/client-$k.out")"
                fi
            done
            keep_best wall_best $(($(now_ns) - start))
        done
        clients_best[$clients]=$wall_best
        clients_failed[$clients]=$failed
        rm -f "$work"/client-*.xml
    done
    [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$work"/client-*
fi

# The start-up figures: the wizard to its log-on window (shown over its main window) and the
# smallest Qt Widgets program to its dialog of the same title, both ended by the first-show
# probe, interleaved, on a real X server: DISPLAY's, else an Xvfb of our own, else offscreen.
startup_title="ログイン"
startup_platform=${QT_QPA_PLATFORM:-}
startup_display=${DISPLAY:-}
startup_where=
# Starts Xvfb on a display number it finds free itself (-displayfd), into startup_display;
# stop_startup_display (called by cleanup) ends it. False when it does not come up.
start_startup_display() {
    local number="" i
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 100; ++i)); do
        number=$(tr -dc '0-9' <"$work/xvfb.display" 2>/dev/null || true)
        [[ -n $number ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ -n $number ]] || return 1
    startup_display=:$number
}
if [[ $startup == 1 ]]; then
    if [[ -z $startup_platform && -z $startup_display ]] || [[ $startup_platform == xcb && -z $startup_display ]]; then
        if command -v Xvfb >/dev/null; then
            start_startup_display || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
            startup_platform=xcb startup_where="xcb on Xvfb"
        else
            note "export-bench: no DISPLAY and no Xvfb (package xvfb): the start-up is measured offscreen"
        fi
    fi
    [[ -n $startup_platform ]] || startup_platform=$([[ -n $startup_display ]] && echo xcb || echo offscreen)
    if [[ -z $startup_where ]]; then
        case $startup_platform in
        xcb) startup_where="xcb on DISPLAY" ;;
        offscreen) startup_where="offscreen" ;;
        *) startup_where=$startup_platform ;;
        esac
    fi
fi
# One run of PROGRAM to its window titled startup_title: nanoseconds into elapsed.
run_first_show() {
    local start shown
    start=$(now_ns)
    env QT_QPA_PLATFORM="$startup_platform" DISPLAY="$startup_display" XDG_CONFIG_HOME="$work/startup-config" LD_PRELOAD="$probe" \
        FIRST_SHOW_TITLE="$startup_title" MBRENDO_ROOT="$work/startup" "$@" >/dev/null 2>"$work/startup.err" ||
        fail "$1 did not reach its window \"$startup_title\": $(cat "$work/startup.err")"
    elapsed=$(($(now_ns) - start))
    shown=$(sed -n 's/^shown //p' "$work/startup.err")
    [[ $shown == "$startup_title" ]] || fail "$1 ended without showing \"$startup_title\": $(cat "$work/startup.err")"
}
wizard_best= minimal_best= before_wizard_best= sentaku_text= sentaku_ms=
before_wizard=
[[ -n ${BENCH_BASELINE:-} && -x $BENCH_BASELINE/src/main/mirabos-rendo ]] && before_wizard=$BENCH_BASELINE/src/main/mirabos-rendo
if [[ $startup == 1 ]]; then
    note "start-up: the wizard and the smallest dialog program, $startup_runs runs each ($startup_where) ..."
    "$demo" --root "$work/startup" >"$work/demo-startup.txt" 2>&1 || fail "the start-up installation could not be built"
    mkdir -p "$work/startup-config"
    for ((run = 0; run < startup_runs; ++run)); do
        run_first_show "$wizard"
        keep_best wizard_best "$elapsed"
        run_first_show "$minimal" "$startup_title"
        keep_best minimal_best "$elapsed"
        if [[ -n $before_wizard ]]; then
            run_first_show "$before_wizard"
            keep_best before_wizard_best "$elapsed"
        fi
    done
    stop_startup_display
    note "data selection with 9,999 slots ..."
    sentaku_text=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$sentaku" 5 2>"$work/sentaku.err") ||
        fail "data-sentaku-bench failed: $(cat "$work/sentaku.err")"
    sentaku_ms=$(awk '/^open \+ first paint/ { print $5; exit }' <<<"$sentaku_text")
fi

echo
echo "export benchmark: $(date '+%Y-%m-%d %H:%M'), $(nproc) processors," \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown)"
echo "build: $build; best of $runs interleaved rounds"
echo
echo "stand-alone (embedded engine): export, isql-fb's queries, fetch floor, write floor"
printf '%9s %9s %9s %10s %9s %9s %8s %12s %10s %9s %13s %10s\n' assets "export s" "isql s" "isql-all s" \
    "fetch s" "write s" exp/isql exp/isql-all "exp/floor" "RSS MiB" "file bytes" "assets/s"
for a in "${measured[@]}"; do
    e=${local_export[$a]} w=${local_write[$a]} f=${local_fetch[$a]}
    printf '%9d %9s %9s %10s %9s %9s %8s %12s %10s %9s %13s %10s\n' "${assets_of[$a]}" "$(seconds "$e")" \
        "$(seconds "${local_isql[$a]}")" "$(seconds "${local_isql_all[$a]}")" "$(seconds "$f")" "$(seconds "$w")" \
        "$(ratio "$e" "${local_isql[$a]}")" "$(ratio "$e" "${local_isql_all[$a]}")" "$(ratio "$e" "$(larger "$f" "$w")")" \
        "$(mib "${local_peak[$a]}")" "${local_bytes[$a]}" "$(per_second "${assets_of[$a]}" "$e")"
done
if [[ -n $before_exporter ]]; then
    echo
    echo "the earlier build ($BENCH_BASELINE) in the same rounds, on the same installations (its files equal)"
    printf '%9s %9s %9s %10s %9s %10s %11s
' assets "before s" "export s" "exp/before" "before MiB" "RSS MiB" "exp/floor b"
    for a in "${measured[@]}"; do
        b=${local_before[$a]}
        printf '%9d %9s %9s %10s %9s %10s %11s
' "${assets_of[$a]}" "$(seconds "$b")" "$(seconds "${local_export[$a]}")" \
            "$(ratio "${local_export[$a]}" "$b")" "$(mib "${local_before_peak[$a]}")" "$(mib "${local_peak[$a]}")" \
            "$(ratio "$b" "$(larger "${local_fetch[$a]}" "${local_write[$a]}")")"
    done
fi
if [[ $client_server == 1 ]]; then
    echo
    echo "client of a server on 127.0.0.1:$port: export --client-server, isql-fb and fetch floor through it"
    printf '%9s %9s %9s %9s %8s %10s %9s %9s %6s\n' assets "export s" "isql s" "fetch s" exp/isql "exp/floor" \
        "cs/sa" "RSS MiB" same
    for a in "${measured[@]}"; do
        e=${cs_export[$a]} f=${cs_fetch[$a]}
        printf '%9d %9s %9s %9s %8s %10s %9s %9s %6s\n' "${assets_of[$a]}" "$(seconds "$e")" "$(seconds "${cs_isql[$a]}")" \
            "$(seconds "$f")" "$(ratio "$e" "${cs_isql[$a]}")" "$(ratio "$e" "$(larger "$f" "${local_write[$a]}")")" \
            "$(ratio "$e" "${local_export[$a]}")" "$(mib "${cs_peak[$a]}")" "${cs_same[$a]}"
    done
    if [[ -n $clients_each ]]; then
        echo
        echo "clients at once through the server, each exporting $clients_each assets of its own installation"
        printf '%9s %9s %10s %9s\n' clients "wall s" "assets/s" failures
        for clients in $clients_list; do
            printf '%9d %9s %10s %9d\n' "$clients" "$(seconds "${clients_best[$clients]}")" \
                "$(per_second $((clients * clients_each)) "${clients_best[$clients]}")" "${clients_failed[$clients]}"
        done
    fi
fi
if [[ $startup == 1 ]]; then
    echo
    echo "start-up to the window \"$startup_title\" ($startup_where$([[ $startup_platform == xcb ]] && echo " $startup_display")$([[ $startup_platform == offscreen ]] && echo ', no X server'), best of $startup_runs interleaved)"
    printf '%-46s %9s\n' program "best ms"
    printf '%-46s %9s\n' "mirabos-rendo (log-on over the main window)" "$(milliseconds "$wizard_best")"
    printf '%-46s %9s\n' "export-minimal-dialog" "$(milliseconds "$minimal_best")"
    if [[ -n $before_wizard ]]; then
        printf '%-46s %9s\n' "mirabos-rendo of the earlier build" "$(milliseconds "$before_wizard_best")"
    fi
    echo
    echo "data selection with 9,999 slots (data-sentaku-bench, best of 5)"
    echo "$sentaku_text"
fi

# One line per target: "met" or "NOT met" with the figure, "not measured" when its part was
# not run (a size left out of BENCH_SIZES, the client/server or start-up part switched off).
# The sizes are those asked for; each installation holds the demo's own assets beside them.
target() {
    local text=$1 value=$2 limit=$3 shown=$4
    if [[ -z $value ]]; then
        printf '  %-64s not measured\n' "$text"
    elif awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
        printf '  %-64s met (%s)\n' "$text" "$shown"
    else
        printf '  %-64s NOT met (%s)\n' "$text" "$shown"
    fi
}
echo
echo "targets"
e=${local_export[100000]:-}
r=$(ratio "$e" "${local_isql_all[100000]:-}")
target "100,000 stand-alone: export / isql-all <= 0.50" "$r" 0.50 \
    "$r; against isql on the export's own column lists $(ratio "$e" "${local_isql[100000]:-}")"
r=$(ratio "$e" "$(larger "${local_fetch[100000]:-}" "${local_write[100000]:-}")")
target "100,000 stand-alone: export / max(fetch, write) <= 1.10" "$r" 1.10 "$r"
m=$(mib "${local_peak[100000]:-}")
target "100,000 stand-alone: peak RSS <= 64 MiB" "$m" 64 "$m MiB"
e1=${local_export[1000000]:-}
m=$(mib "${local_peak[1000000]:-}")
target "1,000,000 stand-alone: peak RSS <= 64 MiB" "$m" 64 "$m MiB"
r=$([[ -z $e1 || -z $e ]] || awk -v a="$e1" -v b="$e" 'BEGIN { printf "%.2f", (a / 1e6) / (b / 1e5) }')
target "1,000,000 stand-alone: time linear (per asset <= 1.10 x at 100,000)" "$r" 1.10 "$r x"
ms=$(milliseconds "${local_export[1000]:-}")
target "1,000 stand-alone: whole process <= 70.4 ms (0.8 x 88 ms)" "$ms" 70.4 \
    "$ms ms; this run's isql $(milliseconds "${local_isql[1000]:-}") ms, fetch $(milliseconds "${local_fetch[1000]:-}") ms"
if [[ -n $before_exporter ]]; then
    r=$(ratio "${local_export[1000]:-}" "${local_before[1000]:-}")
    target "1,000 stand-alone: whole process <= 0.8 x the earlier build's" "$r" 0.80 \
        "$r: $ms ms against $(milliseconds "${local_before[1000]:-}") ms"
fi
r=$(ratio "$wizard_best" "$minimal_best")
target "wizard to log-on window <= 1.15 x minimal dialog ($startup_where)" "$r" 1.15 \
    "$r: $(milliseconds "$wizard_best") ms against $(milliseconds "$minimal_best") ms"
target "data selection, 9,999 slots: open + first paint <= 100 ms" "$sentaku_ms" 100 "$sentaku_ms ms"
r=$(ratio "${cs_export[100000]:-}" "$e")
target "client/server 100,000: <= 1.10 x stand-alone" "$r" 1.10 "$r"
f=${clients_failed[8]:-}
target "8 clients at once: no failure" "$f" 0 \
    "$f failures, $(per_second $((8 * ${clients_each:-0})) "${clients_best[8]:-}") assets/s"
differ=0 compared=0
for a in "${!cs_same[@]}"; do
    compared=$((compared + 1))
    [[ ${cs_same[$a]} == yes ]] || differ=$((differ + 1))
done
d=$( ((compared == 0)) || echo "$differ")
target "the same bytes: client/server file = stand-alone file" "$d" 0 \
    "$differ of $compared sizes differ; the golden files are the test suite's"
