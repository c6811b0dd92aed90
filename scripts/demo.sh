#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: packages, build, a sample installation of the
# accounting product's side, and the intermediate file of its first company.
#
#   scripts/demo.sh [--wizard] [FOLDER]
#
# FOLDER receives the sample installation (default: $HOME/mirabos-rendo-demo; an existing
# sample there is replaced). The file is written to FOLDER/Documents/. With --wizard the
# wizard window opens on the sample installation instead (a display is needed); log on as
# operator 10 with the password printed above it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
wizard=0
if [ "${1:-}" = "--wizard" ]; then
  wizard=1
  shift
fi
root=${1:-$HOME/mirabos-rendo-demo}

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target mirabos-rendo-demo mirabos-rendo-export mirabos-rendo progress_clip

report=$("$build/src/demo/mirabos-rendo-demo" --root "$root" --force)
echo "$report"
root=$(printf '%s\n' "$report" | sed -n 's/^MBRENDO_ROOT=//p')
password=$(printf '%s\n' "$report" | sed -n 's/^operator 10 password \([^ ]*\) .*/\1/p')
[ -n "$root" ] && [ -n "$password" ] || { echo "demo: the sample installation did not report its root and operator" >&2; exit 1; }

if [ "$wizard" = 1 ]; then
  echo
  echo "The wizard: log on as operator 10 with the password $password."
  status=0
  MBRENDO_ROOT="$root" "$build/src/main/mirabos-rendo" || status=$?
  echo "The wizard ended with end code $status."
  exit "$status"
fi

out="$root/Documents/mirabos-rendo-demo.xml"
mkdir -p "$(dirname "$out")"
echo
MBRENDO_ROOT="$root" MBRENDO_PASSWORD="$password" \
    "$build/src/main/mirabos-rendo-export" --operator 10 --rec 1 --out "$out"
echo
echo "The intermediate file (Shift_JIS): $out"
