#!/usr/bin/env bash
# Writes a PNG of every window and dialog into DIR, drawn on the offscreen platform with the
# Japanese fonts, so that anyone can look at the windows without a display.
# Usage: scripts/screenshots.sh DIR
set -euo pipefail
if [ "$#" -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
mkdir -p "$1"
out=$(cd "$1" && pwd)

"$here/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target mirabos-rendo-screenshots progress_clip -j "$(nproc)"
QT_QPA_PLATFORM=offscreen "$build/tools/mirabos-rendo-screenshots" "$out"
