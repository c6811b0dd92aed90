#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of it under the
# committed .clang-format; prints each such file and the command that mends it.
# Usage: scripts/format-check.sh [FILE...]   (default: every tracked .cpp, .h and .hpp)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if [ "$#" -gt 0 ]; then
    files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
else
    mapfile -t files < <(find src tests tools bench fuzz udr \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort)
fi
# One clang-format per core; a file that would change is reported as "FILE:LINE:COL: error: ...".
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ "${#bad[@]}" -gt 0 ]; then
    printf 'These files differ from .clang-format:\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    printf 'Mend them with: clang-format -i %s\n' "${bad[*]}" >&2
    exit 1
fi
echo "clang-format: ${#files[@]} files as .clang-format has them"
