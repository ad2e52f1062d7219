#!/usr/bin/env bash
# Builds the benchmark programs (release, build-bench/) and runs them by hand; never part
# of the test suite. Extra arguments go to every benchmark program, for example
# --benchmark_filter=Render.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/ensure-packages.sh g++ cmake make pkg-config qt6-base-dev zlib1g-dev libbenchmark-dev libcfitsio-dev wcslib-dev \
  libisal-dev libdeflate-dev libpng-dev libspng-dev

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"

echo "== png_encoders (4096 x 4096, 5 runs)"
QT_QPA_PLATFORM=offscreen build-bench/bench/png_encoders 4096 5
for bench in loadfits_bench render_bench levels_bench; do
  echo "== $bench"
  "build-bench/bench/$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
