#!/usr/bin/env bash
# Checks the Debian packages of a built tree as an office would get them:
#
#   scripts/package-check.sh BUILD_DIR
#
# builds the packages with cpack (into a temporary folder), unpacks them under a temporary root
# and checks their contents, their dependencies, the unpacked programs (their versions, a
# sample installation and one export from it, run through the commands in usr/bin), the
# desktop entry, the icon's sizes, the AppStream metadata, the manual pages and lintian's
# verdict. One line per check; the first failure ends the script with status 1 (2 for a wrong
# command line).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR   (a configured and built tree)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/rendo-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"

ok() { printf 'ok    %-10s %s\n' "$1" "$2"; }
fail() {
  printf 'FAIL  %-10s %s\n' "$1" "$2"
  if [ -n "${3:-}" ] && [ -s "$3" ]; then
    sed 's/^/      /' "$3"
  fi
  exit 1
}

# The version the packages and programs must carry.
version=$(sed -n 's/^project(mirabos-rendo .*VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || fail version "no project(VERSION) in $here/CMakeLists.txt"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
desktop_deb=$work/mirabos-rendo_${version}_${arch}.deb
server_deb=$work/mirabos-rendo-server-procedures_${version}_${arch}.deb

# cpack runs the tree's install rules (building what is out of date first).
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1; then
  fail cpack "cpack -G DEB failed" "$work/cpack.log"
fi
for deb in "$desktop_deb" "$server_deb"; do
  [ -f "$deb" ] || fail cpack "no $(basename "$deb")" "$work/cpack.log"
done
ok cpack "$(basename "$desktop_deb") $(basename "$server_deb")"

# Exactly these files, so that no library, test program or tool slips in.
icon_sizes="16 24 32 48 64 128 256"
appstream_id=org.example.mirabos_rendo
listing() {
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 ($7 == "->" ? " -> " $8 : "") }' | sort
}
expected_desktop=$(
  cat <<EOF | sort
-rw-r--r-- root/root ./usr/lib/mirabos-rendo/AppInfo.ini
-rw-r--r-- root/root ./usr/lib/mirabos-rendo/modules/librendo_clip.so
-rw-r--r-- root/root ./usr/lib/mirabos-rendo/modules/librendo_report.so
-rw-r--r-- root/root ./usr/lib/mirabos-rendo/progress.avi
-rw-r--r-- root/root ./usr/share/applications/mirabos-rendo.desktop
-rw-r--r-- root/root ./usr/share/doc/mirabos-rendo/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/mirabos-rendo/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/mirabos-rendo.svg
$(for size in $icon_sizes; do
    echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/mirabos-rendo.png"
  done)
-rw-r--r-- root/root ./usr/share/metainfo/$appstream_id.metainfo.xml
-rw-r--r-- root/root ./usr/share/man/man1/mirabos-rendo-demo.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/mirabos-rendo-export.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/mirabos-rendo.1.gz
-rw-r--r-- root/root ./usr/share/mirabos-rendo/schema/company-older.sql
-rw-r--r-- root/root ./usr/share/mirabos-rendo/schema/company.sql
-rw-r--r-- root/root ./usr/share/mirabos-rendo/schema/system-udr.sql
-rw-r--r-- root/root ./usr/share/mirabos-rendo/schema/system.sql
-rwxr-xr-x root/root ./usr/lib/mirabos-rendo/mirabos-rendo
-rwxr-xr-x root/root ./usr/lib/mirabos-rendo/mirabos-rendo-caller
-rwxr-xr-x root/root ./usr/lib/mirabos-rendo/mirabos-rendo-demo
-rwxr-xr-x root/root ./usr/lib/mirabos-rendo/mirabos-rendo-export
lrwxrwxrwx root/root ./usr/bin/mirabos-rendo -> ../lib/mirabos-rendo/mirabos-rendo
lrwxrwxrwx root/root ./usr/bin/mirabos-rendo-demo -> ../lib/mirabos-rendo/mirabos-rendo-demo
lrwxrwxrwx root/root ./usr/bin/mirabos-rendo-export -> ../lib/mirabos-rendo/mirabos-rendo-export
EOF
)
expected_server=$(
  cat <<EOF | sort
-rw-r--r-- root/root ./usr/lib/$multiarch/firebird/3.0/plugins/udr/librendo_udr.so
-rw-r--r-- root/root ./usr/share/doc/mirabos-rendo-server-procedures/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/mirabos-rendo-server-procedures/copyright
EOF
)
for pair in "$desktop_deb:$expected_desktop" "$server_deb:$expected_server"; do
  deb=${pair%%:*}
  if ! diff <(printf '%s\n' "${pair#*:}") <(listing "$deb") >"$work/contents.diff"; then
    fail contents "$(basename "$deb") holds other files than expected (< expected, > packed)" "$work/contents.diff"
  fi
done
ok contents "both packages hold exactly their files, owned by root, modes 0644/0755, links into usr/lib"

# The linked libraries (dpkg-shlibdeps; pugixml is only the tests'; FFmpeg's through the clip decoder
# module) and what is loaded without linking.
depends=$(dpkg-deb -f "$desktop_deb" Depends)
for wanted in libfbclient2 firebird3.0-server-core fonts-ipafont-gothic qt6-translations-l10n libqt6widgets6 libsodium \
  libavformat libavcodec libswscale libavutil; do
  [[ $depends == *"$wanted"* ]] || fail depends "mirabos-rendo's Depends lacks $wanted: $depends"
done
server_depends=$(dpkg-deb -f "$server_deb" Depends)
[[ $server_depends == *firebird3.0-server-core* ]] ||
  fail depends "mirabos-rendo-server-procedures' Depends lacks firebird3.0-server-core: $server_depends"
ok depends "$depends"

dpkg-deb -x "$desktop_deb" "$root"
dpkg-deb -x "$server_deb" "$root"
ok unpack "$root"

# The programs load the clip decoder module from their folder's "modules" when a progress dialog first
# plays: it must find its libraries and offer the functions the programs look for.
clip_module=$root/usr/lib/mirabos-rendo/modules/librendo_clip.so
ldd "$clip_module" >"$work/clip.ldd" 2>&1 || fail clip "ldd $clip_module failed" "$work/clip.ldd"
! grep -q 'not found' "$work/clip.ldd" || fail clip "the clip decoder module lacks libraries" "$work/clip.ldd"
nm -D --defined-only "$clip_module" >"$work/clip.nm" 2>&1 || fail clip "nm $clip_module failed" "$work/clip.nm"
for function in api_version open interval_ms next read close; do
  grep -q " T rendo_clip_$function\$" "$work/clip.nm" ||
    fail clip "the clip decoder module lacks rendo_clip_$function" "$work/clip.nm"
done
ok clip "the clip decoder module finds its libraries and offers its functions"

# Run through the links in usr/bin: the programs find their files from their own folder.
bin=$root/usr/bin
for program in mirabos-rendo mirabos-rendo-export mirabos-rendo-demo; do
  out=$(env -u MBRENDO_ROOT "$bin/$program" --version 2>&1) || fail version "$program --version failed: $out"
  [ "$out" = "$program $version" ] || fail version "$program --version printed '$out', not '$program $version'"
done
ok version "the unpacked programs report $version"

sample=$work/sample
if ! env -u MBRENDO_ROOT -u FIREBIRD_LOCK "$bin/mirabos-rendo-demo" --root "$sample" >"$work/demo.out" \
  2>"$work/demo.err"; then
  cat "$work/demo.out" >>"$work/demo.err"
  fail demo "the unpacked mirabos-rendo-demo could not build a sample installation" "$work/demo.err"
fi
sample_root=$(sed -n 's/^MBRENDO_ROOT=//p' "$work/demo.out")
password=$(sed -n 's/^オペレータ 10 パスワード \([^ ]*\) .*/\1/p' "$work/demo.out")
[ -n "$sample_root" ] && [ -n "$password" ] ||
  fail demo "the sample installation did not report its root and operator 10" "$work/demo.out"
ok demo "sample installation in $sample_root"

out_file=$work/export/first.xml
mkdir -p "$(dirname "$out_file")"
if ! env -u FIREBIRD_LOCK MBRENDO_ROOT="$sample_root" MBRENDO_PASSWORD="$password" \
  "$bin/mirabos-rendo-export" --operator 10 --rec 1 --out "$out_file" --report "$work/export/first.pdf" \
  >"$work/export.log" 2>&1; then
  fail export "the unpacked mirabos-rendo-export failed" "$work/export.log"
fi
[ -s "$out_file" ] || fail export "no file $out_file" "$work/export.log"
# The working paper comes from the module the exporter loads for --report.
[ "$(head -c 5 "$work/export/first.pdf" 2>/dev/null)" = "%PDF-" ] ||
  fail export "no working paper $work/export/first.pdf" "$work/export.log"
declaration='<?xml version="1.0" encoding="Shift_JIS"'
[ "$(head -c ${#declaration} "$out_file")" = "$declaration" ] ||
  fail export "$out_file does not start with $declaration: $(head -c 80 "$out_file" | tr -d '\0')"
ok export "$(wc -c <"$out_file") bytes of Shift_JIS XML and the working paper from the sample's slot 1"

desktop_entry=$root/usr/share/applications/mirabos-rendo.desktop
desktop-file-validate "$desktop_entry" >"$work/desktop.log" 2>&1 || fail desktop "desktop-file-validate" "$work/desktop.log"
[ ! -s "$work/desktop.log" ] || fail desktop "desktop-file-validate reports" "$work/desktop.log"
# Menus file the wizard under Office; searches find it by its keywords in either language.
grep -q '^Categories=Office;' "$desktop_entry" || fail desktop "$(basename "$desktop_entry") is not under Office first"
for key in 'Keywords' 'Keywords\[ja\]'; do
  grep -q "^$key=..*;" "$desktop_entry" || fail desktop "$(basename "$desktop_entry") has no ${key//\\/}"
done
ok desktop "$(basename "$desktop_entry") validates: $(sed -n 's/^Categories=//p' "$desktop_entry"), keywords in Japanese and English"

# Each rendered icon is as large as the folder it lies in says (a PNG's width and height are the
# big-endian words at bytes 16 and 20).
for size in $icon_sizes; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/mirabos-rendo.png
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail icon "$icon is not a PNG"
  read -r width height < <(od -An -tu4 -j16 -N8 --endian=big "$icon")
  [ "$width $height" = "$size $size" ] || fail icon "$icon is $width x $height, not $size x $size"
done
ok icon "mirabos-rendo.png at $icon_sizes px, and the drawing under scalable"

# What software centres read: the metadata on its own (its errors and warnings fail, its hints are
# shown), then as installed, with the desktop entry it launches and the icons beside it.
metainfo=$root/usr/share/metainfo/$appstream_id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail appstream "appstreamcli validate $(basename "$metainfo")" "$work/appstream.log"
appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream-tree.log" 2>&1 ||
  fail appstream "appstreamcli validate-tree of the unpacked package" "$work/appstream-tree.log"
for wanted in "<id>$appstream_id</id>" "<release version=\"$version\"" \
  '<launchable type="desktop-id">mirabos-rendo.desktop</launchable>'; do
  grep -qF "$wanted" "$metainfo" || fail appstream "$(basename "$metainfo") lacks $wanted"
done
ok appstream "$(basename "$metainfo") validates, release $version"
grep -h '^[WIP]: ' "$work/appstream.log" "$work/appstream-tree.log" | sed 's/^/      /' || true

for page in "$root"/usr/share/man/man1/*.1.gz; do
  # -T lint reports style as well as errors; any message fails.
  mandoc -T lint "$page" >"$work/man.log" 2>&1 || true
  [ ! -s "$work/man.log" ] || fail manual "mandoc -T lint $(basename "$page")" "$work/man.log"
done
ok manual "$(cd "$root/usr/share/man/man1" && echo *.1.gz) without a warning"

for deb in "$desktop_deb" "$server_deb"; do
  # Lintian answers 2 when it could not check at all; its tags are judged here.
  status=0
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
  if [ "$status" -gt 1 ] || grep -q '^E: ' "$work/lintian.log"; then
    fail lintian "$(basename "$deb") (status $status)" "$work/lintian.log"
  fi
  warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
  ok lintian "$(basename "$deb"): no error, $warnings warnings"
  grep '^[WIP]: ' "$work/lintian.log" | sed 's/^/      /' || true
done
