#!/usr/bin/env bash
# A throw-away Firebird server for tests, listening on 127.0.0.1 only.
#
#   fb-test-server.sh start DIR PORT [UDR_DIR]
#   fb-test-server.sh stop DIR
#
# start builds a private FIREBIRD root in DIR (configuration, messages, character sets,
# a security database with the user STELKO / vorapt made in embedded mode), starts
# /usr/sbin/firebird on PORT and returns once the port accepts connections. The UDR
# engine of that server loads its modules from a copy of UDR_DIR's modules in DIR
# (UDR_DIR default: $RENDO_UDR_DIR, else Firebird's own folder), so the build folder of
# rendo_udr can be given there; beside the copy, rendo_udr.conf lists the data roots the
# file procedures may work under: the folders of $RENDO_UDR_DATA_ROOTS (separated by ":"),
# else the system's temporary folder and the folder that holds DIR, and the system databases
# the procedures act in: the files of $RENDO_UDR_SYSTEM_DATABASES (separated by ":"; none
# without it: a client adds each one it makes, as the sample builder's --udr-settings and
# the tests do, under the lock file rendo_udr.conf.lock beside it; those that still exist
# stay named when the server is started again in DIR). A server already
# started in DIR is stopped first. Clients reach it as localhost/PORT:/path.
#
# stop ends the server started in DIR and waits until it has gone; it succeeds when
# none is running. No systemd: the server is a plain child process recorded in DIR/pid.
set -euo pipefail

readonly FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
readonly FB_SERVER=/usr/sbin/firebird
readonly SECURITY_SQL=/usr/share/firebird/3.0/security.sql
readonly TEST_USER=STELKO
readonly TEST_PASSWORD=vorapt
readonly START_TIMEOUT=${FB_TEST_SERVER_TIMEOUT:-30}

die() {
    echo "fb-test-server: $*" >&2
    exit 1
}

usage() {
    die "usage: $0 start DIR PORT [UDR_DIR] | stop DIR"
}

port_listens() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

running_pid() {
    local dir=$1 pid
    [ -f "$dir/pid" ] || return 1
    pid=$(cat "$dir/pid")
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    # Only the server we started: the pid must still belong to a firebird process.
    [ -r "/proc/$pid/exe" ] && [ "$(readlink "/proc/$pid/exe")" = "$FB_SERVER" ] || return 1
    echo "$pid"
}

stop_server() {
    local dir=$1 pid
    if pid=$(running_pid "$dir"); then
        kill -TERM "$pid" 2>/dev/null || true
        # The server takes a few seconds to close its attachments.
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        kill -0 "$pid" 2>/dev/null && die "the server in $dir (pid $pid) did not stop"
    fi
    rm -f "$dir/pid"
}

# The data roots of the file procedures, one a line.
write_data_roots() {
    local dir=$1 folder file
    echo "# Folders the file procedures of this test server may work under."
    if [ -n "${RENDO_UDR_DATA_ROOTS:-}" ]; then
        tr ':' '\n' <<<"$RENDO_UDR_DATA_ROOTS" | while IFS= read -r folder; do
            [ -z "$folder" ] || realpath -m -- "$folder"
        done
    else
        realpath -m -- "${TMPDIR:-/tmp}"
        dirname -- "$dir"
    fi
    if [ -n "${RENDO_UDR_SYSTEM_DATABASES:-}" ]; then
        tr ':' '\n' <<<"$RENDO_UDR_SYSTEM_DATABASES" | while IFS= read -r file; do
            [ -z "$file" ] || echo "system-database = $(realpath -m -- "$file")"
        done
    fi
}

start_server() {
    local dir=$1 port=$2 udr_dir=${3:-${RENDO_UDR_DIR:-}}
    [[ $port =~ ^[0-9]+$ ]] || die "port must be a number: $port"
    [ -x "$FB_SERVER" ] || die "$FB_SERVER is missing (package firebird3.0-server)"
    command -v isql-fb >/dev/null || die "isql-fb is missing (package firebird3.0-utils)"

    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    stop_server "$dir"
    port_listens "$port" && die "port $port is already in use by another program"

    local root=$dir/root kept=
    # The system databases named before stay named when the server starts again in DIR, as
    # long as they still exist: the tests name one per case in folders they remove, and the
    # module refuses a settings file that has grown past its limit.
    if [ -f "$root/udr/rendo_udr.conf" ]; then
        local line
        while IFS= read -r line; do
            [ -e "${line#system-database = }" ] && kept+="$line"$'\n'
        done < <(grep '^system-database = ' "$root/udr/rendo_udr.conf" || true)
        kept=${kept%$'\n'}
    fi
    rm -rf "$root" "$dir/lock" "$dir/security3.fdb"
    mkdir -p "$root/intl" "$dir/lock"
    # The character sets are found through $(root)/intl: a real copy, not a link.
    cp "$FB_LIB/intl/libfbintl.so" "$FB_LIB/intl/fbintl.conf" "$root/intl/"
    ln -s "$FB_LIB/firebird.msg" "$root/firebird.msg"
    if [ -n "$udr_dir" ]; then
        [ -d "$udr_dir" ] || die "UDR module folder $udr_dir does not exist"
        # A copy of the modules, so that their settings file lies beside them without
        # writing into the folder given (a build folder).
        mkdir -p "$root/udr"
        find "$udr_dir" -maxdepth 1 -name '*.so' -exec cp {} "$root/udr/" \;
        {
            write_data_roots "$dir"
            [ -z "$kept" ] || printf '%s\n' "$kept"
        } >"$root/udr/rendo_udr.conf"
        chmod 644 "$root/udr/rendo_udr.conf"
        udr_dir=$root/udr
        cat >"$root/plugins.conf" <<EOF
Plugin = UDR {
	Module = \$(dir_plugins)/udr_engine
	Config = UDR_config
}

Config = UDR_config {
	path = $udr_dir
}
EOF
    else
        cp "$FB_LIB/plugins.conf" "$root/plugins.conf"
    fi
    cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
AuthServer = Srp
UserManager = Srp
EOF
    : >"$root/databases.conf"

    export FIREBIRD=$root FIREBIRD_LOCK=$dir/lock
    unset ISC_USER ISC_PASSWORD
    # The security database and the test user, made in embedded mode before the server
    # opens that file.
    {
        echo "create database '$dir/security3.fdb';" | isql-fb -q -user SYSDBA
        isql-fb -q -user SYSDBA -i "$SECURITY_SQL" "$dir/security3.fdb"
        # The user may create databases, so that tests own the databases they make.
        # It also administers the server, as the product's database user does: the list of
        # attached databases is a service for administrators only.
        printf "create or alter user %s password '%s' grant admin role using plugin Srp;\ngrant create database to user %s;\ncreate or alter global mapping rendo_admin using plugin Srp from user %s to role rdb\$admin;\ncommit;\n" \
            "$TEST_USER" "$TEST_PASSWORD" "$TEST_USER" "$TEST_USER" | isql-fb -q -user SYSDBA "$dir/security3.fdb"
    } >"$dir/setup.log" 2>&1 || {
        cat "$dir/setup.log" >&2
        die "could not create the security database in $dir"
    }

    # Detached from the caller's terminal and pipes, so that a test runner waiting for
    # this script's output does not wait for the server too.
    (cd "$dir" && exec setsid "$FB_SERVER" </dev/null >>"$dir/server.log" 2>&1) &
    local pid=$!
    echo "$pid" >"$dir/pid"

    local waited=0
    until port_listens "$port"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            rm -f "$dir/pid"
            cat "$dir/server.log" "$root/firebird.log" >&2 2>/dev/null || true
            die "the server ended at start-up (logs above)"
        fi
        if [ "$waited" -ge $((START_TIMEOUT * 10)) ]; then
            stop_server "$dir"
            cat "$root/firebird.log" >&2 2>/dev/null || true
            die "the server did not listen on port $port within $START_TIMEOUT s"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "fb-test-server: pid $pid listening on 127.0.0.1:$port (root $root)"
}

[ $# -ge 1 ] || usage
case $1 in
start)
    [ $# -ge 3 ] && [ $# -le 4 ] || usage
    start_server "$2" "$3" "${4:-}"
    ;;
stop)
    [ $# -eq 2 ] || usage
    [ -d "$2" ] || exit 0
    stop_server "$(cd "$2" && pwd)"
    ;;
*)
    usage
    ;;
esac
