#!/usr/bin/env bash
# The main job's script on a built tree: the window when a display is named, the file without
# one or with --headless, and its refusal of contradictory options.
#   demo-script-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

demo=(env -u WAYLAND_DISPLAY RENDO_DEMO_NO_BUILD=1 BUILD_DIR="$build_dir" timeout 120 "$source_dir/scripts/demo.sh")
run_demo() {
  "${demo[@]}" "$@"
}
# The processes started under a process, depth first.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# Without a display: the exporter writes the sample's file.
out=$(env -u DISPLAY "${demo[@]}" "$work/headless" 2>&1)
status=$?
[ "$status" = 0 ] || fail "headless run ended with $status: $out"
cmp -s "$work/headless/Documents/mirabos-rendo-demo.xml" "$source_dir/tests/main/golden/demo-slot1.xml" ||
  fail "headless run did not write the sample's file"

# A display named and --headless: the file all the same, no window.
DISPLAY=:0 run_demo --headless "$work/forced" >"$work/forced.log" 2>&1 || fail "--headless with a display failed"
[ -f "$work/forced/Documents/mirabos-rendo-demo.xml" ] || fail "--headless with a display wrote no file"
! grep -q "The wizard opens" "$work/forced.log" || fail "--headless opened the wizard"

# A display named: the password is printed and the wizard opens (offscreen here); a termination
# request at the log-on ends it as a cancelled log-on, and the script ends with its end code.
QT_QPA_PLATFORM=offscreen DISPLAY=:0 run_demo "$work/window" >"$work/window.log" 2>&1 &
demo_pid=$!
wizard=
for _ in $(seq 1 300); do
  for pid in $(descendants "$demo_pid"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = mirabos-rendo ] && wizard=$pid
  done
  [ -n "$wizard" ] && break
  sleep 0.1
done
if [ -z "$wizard" ]; then
  fail "no wizard started with a display named: $(cat "$work/window.log")"
  kill "$demo_pid" 2>/dev/null
else
  sleep 1
  kill -TERM "$wizard"
fi
wait "$demo_pid"
status=$?
[ "$status" = 2 ] || fail "the wizard run ended with $status, not 2: $(cat "$work/window.log")"
grep -q "Log on as operator 10 with the password" "$work/window.log" || fail "no log-on hint before the wizard"
grep -q "The wizard ended with end code 2" "$work/window.log" || fail "no end code after the wizard"
[ ! -e "$work/window/Documents/mirabos-rendo-demo.xml" ] || fail "the window run wrote the file"

# --wizard and --headless contradict each other.
run_demo --wizard --headless "$work/both" >/dev/null 2>&1
status=$?
[ "$status" = 2 ] || fail "--wizard --headless ended with $status, not 2"

[ "$failures" = 0 ] && echo "demo script: every case passed"
exit $((failures > 0))
