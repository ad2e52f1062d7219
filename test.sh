#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh g++ cmake make libgtest-dev qt6-base-dev zlib1g-dev fonts-dejavu-core

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/velmora-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
