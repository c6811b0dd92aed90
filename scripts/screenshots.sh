#!/usr/bin/env bash
# Writes a PNG of every window and dialog into DIR, drawn on the offscreen platform with the
# Japanese fonts, so that anyone can look at the windows without a display; DIR/2x holds the same
# windows at twice the scale (QT_SCALE_FACTOR=2), as on a screen at 200 %.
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
# Qt's file dialog keeps its sizes in the user's configuration folder: a fresh one draws the
# same dialog on every run, whatever another program left there.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen "$build/tools/mirabos-rendo-screenshots" "$out"
rm -rf "${config:?}"/*
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 \
  "$build/tools/mirabos-rendo-screenshots" "$out/2x"

# The first page of the working paper of the sample's first company, as the exporter writes it.
cmake --build "$build" --target mirabos-rendo-export mirabos-rendo-demo -j "$(nproc)"
sample=$(mktemp -d)
trap 'rm -rf "$config" "$sample"' EXIT
"$build/src/demo/mirabos-rendo-demo" --root "$sample/root" >/dev/null
MBRENDO_ROOT="$sample/root" MBRENDO_PASSWORD=gyKj0F64 \
  "$build/src/main/mirabos-rendo-export" --operator 10 --rec 1 --report "$sample/paper.pdf" >/dev/null
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$sample/paper.pdf" "$out/40-working-paper"
