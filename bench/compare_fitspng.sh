#!/usr/bin/env bash
# Times velmora-render against Debian's fitspng on two 4096 x 4096 16-bit FITS images:
# both programs write an 8-bit PNG of the same linear stretch between two levels. The
# images are a smooth galaxy with little noise (compresses well) and a noisy star field
# (hardly compresses: the worst case for a PNG encoder). Prints the median wall time of
# each program over RUNS runs and their ratio.
#
#   bench/compare_fitspng.sh [VELMORA_RENDER] [RUNS]
#
# VELMORA_RENDER defaults to build/tools/velmora-render (build a release first);
# needs fitspng and python3-astropy (run with /usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."
render=$(realpath "${1:-build/tools/velmora-render}")
runs=${2:-7}
command -v fitspng >/dev/null || { echo "fitspng is not installed (apt-get install fitspng)" >&2; exit 1; }
[ -x "$render" ] || { echo "no velmora-render at $render" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
from astropy.io import fits
rng = np.random.default_rng(1)
side = 4096
y, x = np.mgrid[0:side, 0:side]
galaxy = 1000 + 300 * np.exp(-((x - 2000) ** 2 + (y - 2100) ** 2) / (2 * 600.0 ** 2))
galaxy += rng.normal(0.0, 3.0, (side, side))
stars = rng.normal(1000.0, 30.0, (side, side))
bright = rng.random((side, side)) < 0.001
stars[bright] += rng.random(bright.sum()) * 60000.0
for name, data in (("galaxy", galaxy), ("stars", stars)):
    fits.PrimaryHDU(np.clip(data, 0, 65535).astype(np.uint16)).writeto(f"{sys.argv[1]}/{name}.fits")
PY
lower=900
upper=1400

# Median wall time in milliseconds of RUNS runs of the command given.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

echo "4096 x 4096 16-bit FITS to 8-bit PNG, levels $lower to $upper, median of $runs runs:"
for image in galaxy stars; do
  ours=$(median_ms "$render" "$work/$image.fits" "$work/velmora.png" --lower "$lower" --upper "$upper")
  theirs=$(median_ms fitspng -l "$lower,$((upper - lower))" -o "$work/fitspng.png" "$work/$image.fits")
  echo "  $image: velmora-render ${ours} ms ($(stat -c %s "$work/velmora.png") bytes)," \
       "fitspng ${theirs} ms ($(stat -c %s "$work/fitspng.png") bytes)," \
       "$(awk -v a="$theirs" -v b="$ours" 'BEGIN {printf "fitspng / velmora-render = %.1f", a / b}')"
done
