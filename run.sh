#!/usr/bin/env bash
# Builds the viewer (release build in build-release/) and starts it. The first file
# dialog opens in samples/; the user's own velmora.ini is neither read nor changed.
# Arguments are passed on: ./run.sh samples/starfield16.fits opens that file at once.
set -euo pipefail
files=()
for arg in "$@"; do  # names relative to the caller's folder, before the cd below
  if [ -e "$arg" ]; then files+=("$(realpath -- "$arg")"); else files+=("$arg"); fi
done
cd "$(dirname "$0")"
root=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "velmora: no display found: set DISPLAY, or run it under xvfb-run" >&2
  exit 2
fi

./scripts/ensure-packages.sh g++ cmake make pkg-config qt6-base-dev qt6-translations-l10n zlib1g-dev libisal-dev \
  wcslib-dev libcfitsio-dev fonts-dejavu-core

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target velmora

# A private settings folder whose velmora.ini points the file dialog at the samples.
config=$(mktemp -d /tmp/velmora-run.XXXXXX)
trap 'rm -rf "$config"' EXIT
printf '[File]\nStartupDir=%s\n' "$root/samples" >"$config/velmora.ini"

XDG_CONFIG_HOME="$config" ./build-release/ui/velmora "${files[@]}"
