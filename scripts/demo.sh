#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: packages, build, a sample installation of the
# accounting product's side, then the wizard on it, or the intermediate file of its first company.
#
#   scripts/demo.sh [--headless | --wizard] [FOLDER]
#   scripts/demo.sh [--headless | --wizard] --client-server [FOLDER] [--keep-server]
#
# FOLDER receives the sample installation (default: $HOME/mirabos-rendo-demo; an existing
# sample there is replaced). When a display is there (DISPLAY or WAYLAND_DISPLAY) the wizard
# window opens on the sample installation: log on as operator 10 with the password printed
# above it. Without a display, or with --headless, the exporter writes the file of the first
# company to FOLDER/Documents/ instead. --wizard asks for the window even when no display is
# named in the environment.
#
# The build prints one progress line; its whole output is kept in BUILD_DIR/demo-build.log
# and shown when the build fails.
#
# With --client-server a throw-away Firebird server (scripts/fb-test-server.sh, in
# FOLDER/fbserver, on 127.0.0.1 port $MBRENDO_DEMO_PORT, default 3060) holds the databases,
# loading the file procedures' module from the build; the installation is made through it and
# the exporter (or the wizard) logs on as its client. The server is stopped at the end, also
# on failure; with --keep-server it stays running after the job, and the script prints how to
# use it and how to stop it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

usage() {
  echo "usage: $0 [--headless | --wizard] [--client-server] [--keep-server] [FOLDER]" >&2
  exit 2
}

wizard=
client_server=0
keep_server=0
root=
while [ $# -gt 0 ]; do
  case $1 in
  --wizard)
    [ "$wizard" != 0 ] || usage
    wizard=1
    ;;
  --headless)
    [ "$wizard" != 1 ] || usage
    wizard=0
    ;;
  --client-server) client_server=1 ;;
  --keep-server) keep_server=1 ;;
  -*) usage ;;
  *)
    [ -z "$root" ] || usage
    root=$1
    ;;
  esac
  shift
done
root=${root:-$HOME/mirabos-rendo-demo}
if [ -z "$wizard" ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    wizard=1
  else
    wizard=0
  fi
fi
if [ "$keep_server" = 1 ] && [ "$client_server" = 0 ]; then
  echo "demo: --keep-server goes with --client-server" >&2
  exit 2
fi
port=${MBRENDO_DEMO_PORT:-3060}
if [ "$client_server" = 1 ] && ! [[ $port =~ ^[0-9]+$ ]]; then
  echo "demo: MBRENDO_DEMO_PORT must be a port number, not '$port'" >&2
  exit 2
fi

"$here/scripts/install-deps.sh"
targets=(mirabos-rendo-demo mirabos-rendo-export mirabos-rendo progress_clip)
[ "$client_server" = 0 ] || targets+=(rendo_udr)

# The compiler's output goes to a log; a terminal sees one line that counts the build's steps.
build_quietly() {
  local log=$build/demo-build.log
  mkdir -p "$build"
  : >"$log"
  local status=0
  {
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
  } 2>&1 | while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [ -t 1 ] && [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rbuilding: %s / %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    fi
  done || status=$?
  [ ! -t 1 ] || printf '\r\033[K'
  if [ "$status" != 0 ]; then
    echo "demo: the build failed; its output (also in $log):" >&2
    cat "$log" >&2
    exit 1
  fi
  echo "built (the build's output: $log)"
}
# The demo's own test runs it on a tree built already (RENDO_DEMO_NO_BUILD=1).
if [ "${RENDO_DEMO_NO_BUILD:-0}" != 1 ]; then
  echo "building the programs ..."
  build_quietly
fi

builder_options=(--root "$root" --force)
export_options=(--rec 1)
server_dir=
if [ "$client_server" = 1 ]; then
  mkdir -p "$root"
  root=$(cd "$root" && pwd)
  server_dir=$root/fbserver
  # Set once the installation is made: a server kept after a failed set-up would serve nothing.
  installed=0
  stop_demo_server() {
    if [ "$keep_server" = 1 ] && [ "$installed" = 1 ]; then
      return
    fi
    "$here/scripts/fb-test-server.sh" stop "$server_dir" || true
  }
  trap stop_demo_server EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  # The server's UDR engine loads librendo_udr.so from the build's udr folder.
  "$here/scripts/fb-test-server.sh" start "$server_dir" "$port" "$build/udr"
  builder_options+=(--server "localhost/$port" --udr-settings "$server_dir/root/udr/rendo_udr.conf")
  export_options+=(--client-server)
fi

report=$("$build/src/demo/mirabos-rendo-demo" "${builder_options[@]}")
echo "$report"
root=$(printf '%s\n' "$report" | sed -n 's/^MBRENDO_ROOT=//p')
password=$(printf '%s\n' "$report" | sed -n 's/^オペレータ 10 パスワード \([^ ]*\) .*/\1/p')
[ -n "$root" ] && [ -n "$password" ] || { echo "demo: the sample installation did not report its root and operator" >&2; exit 1; }
installed=1

# How to come back to a server kept running (the paths quoted for the shell).
print_server_use() {
  local q_root q_build q_here q_server
  q_root=$(printf '%q' "$root")
  q_build=$(printf '%q' "$build")
  q_here=$(printf '%q' "$here")
  q_server=$(printf '%q' "$server_dir")
  echo
  echo "The server stays running on localhost/$port (folder $server_dir). Against it:"
  echo "  wizard:   MBRENDO_ROOT=$q_root $q_build/src/main/mirabos-rendo"
  echo "            (log on as operator 10, password $password, with \"クライアント(C/S)\" chosen)"
  echo "  exporter: MBRENDO_ROOT=$q_root MBRENDO_PASSWORD=$password \\"
  echo "              $q_build/src/main/mirabos-rendo-export --operator 10 --client-server --rec 1 --out FILE"
  echo "  stop it:  $q_here/scripts/fb-test-server.sh stop $q_server"
}

if [ "$wizard" = 1 ]; then
  echo
  echo "The wizard opens on the sample installation. Log on as operator 10 with the password"
  echo "$password, choose a data set, a file, and finish. (--headless writes the file without the window.)"
  status=0
  MBRENDO_ROOT="$root" "$build/src/main/mirabos-rendo" || status=$?
  echo "The wizard ended with end code $status."
  [ "$keep_server" = 0 ] || print_server_use
  exit "$status"
fi

out="$root/Documents/mirabos-rendo-demo.xml"
mkdir -p "$(dirname "$out")"
echo
status=0
MBRENDO_ROOT="$root" MBRENDO_PASSWORD="$password" \
    "$build/src/main/mirabos-rendo-export" --operator 10 "${export_options[@]}" --out "$out" || status=$?
if [ "$status" = 0 ]; then
  echo
  echo "The intermediate file (Shift_JIS): $out"
fi
[ "$keep_server" = 0 ] || print_server_use
exit "$status"
