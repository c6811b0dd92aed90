#!/usr/bin/env bash
# The test server's start in a folder it ran in before: the system databases named then stay
# named while they exist, and those whose files are gone are dropped, so that the settings file
# of a folder used run after run does not grow past what the file procedures' module reads.
#   fb-test-server-test.sh SOURCE_DIR UDR_DIR PORT
set -uo pipefail
source_dir=$1
udr_dir=$2
port=$3
server=$source_dir/scripts/fb-test-server.sh
work=$(mktemp -d)
trap '"$server" stop "$work/server" >/dev/null 2>&1; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$server" start "$work/server" "$port" "$udr_dir" >/dev/null || { echo "FAIL: the server did not start" >&2; exit 1; }
settings=$work/server/root/udr/rendo_udr.conf
touch "$work/kept.fdb"
{
  echo "system-database = $work/kept.fdb"
  for i in $(seq 1 2000); do echo "system-database = $work/gone-$i/vxaccdef.fdb"; done
} >>"$settings"
"$server" start "$work/server" "$port" "$udr_dir" >/dev/null || fail "the server did not start again"
grep -qx "system-database = $work/kept.fdb" "$settings" || fail "an existing system database was dropped"
! grep -q "gone-" "$settings" || fail "system databases whose files are gone were kept"
[ "$(stat -c %s "$settings")" -lt 65536 ] || fail "the settings file kept its size"

[ "$failures" = 0 ] && echo "test server restart: every case passed"
exit $((failures > 0))
