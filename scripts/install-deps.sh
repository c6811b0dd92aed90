#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are skipped, so a second run costs nothing.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools
  firebird-dev libfbclient2
  libpugixml-dev
  libgtest-dev
  libsodium-dev
  # the windows: the progress clip is written and decoded with FFmpeg's libraries
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # run: embedded engine with its character sets, Japanese fonts, Qt's own texts in Japanese
  firebird3.0-server-core
  fonts-ipafont-gothic
  qt6-translations-l10n
  # tests and demo: isql-fb and a real server on loopback
  firebird3.0-utils firebird3.0-server
  # formatting check; the fuzz targets (clang with libFuzzer and the sanitizers' runtimes)
  clang-format clang libclang-rt-14-dev
  # benchmark (bench/): peak memory through /usr/bin/time -v; a virtual X server for the start-up
  # figures when no display is named
  time xvfb
  # the working paper's tests read the PDF back: pdfinfo, pdftotext, pdffonts (and pdftoppm for
  # scripts/screenshots.sh)
  poppler-utils
  # the package and its check (scripts/package-check.sh): cpack's dependency lines, the Debian
  # policy checker, the desktop entry, AppStream metadata and manual page checkers; the icon's
  # sizes are rendered from its drawing at build time
  dpkg-dev lintian desktop-file-utils appstream mandoc
  librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# The server package must not be left running: tests start their own on a private port.
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
