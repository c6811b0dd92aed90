#!/usr/bin/env bash
# Fails when a source under src/ includes a header of a folder above its own: dependencies
# point one way, calendar/util -> platform -> data -> export -> report, shell -> ui, logon ->
# selection -> main (demo, the sample builder, sits beside main). Prints each offending line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/src"

# The folders each folder may include from, besides its own.
declare -A allowed=(
    [calendar]=""
    [util]="calendar"
    [platform]="calendar util"
    [data]="calendar util platform"
    [export]="calendar util platform data"
    [report]="calendar util platform data export"
    [ui]="calendar util platform"
    [shell]="calendar util platform data export"
    [logon]="calendar util platform data export shell ui"
    [selection]="calendar util platform data export shell ui logon"
    [main]="calendar util platform data export report shell ui logon selection"
    [demo]="calendar util platform data export shell main"
)

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        used=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$hit")
        [ "$used" = "$folder" ] && continue
        [ -d "$used" ] || continue
        if [[ " ${allowed[$folder]} " != *" $used "* ]]; then
            echo "src/$hit: $folder may not include $used" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z]+/' "$folder" || true)
done
if [ "$status" -eq 0 ]; then
    echo "layering: every include under src/ points down"
fi
exit "$status"
