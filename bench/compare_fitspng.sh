#!/usr/bin/env bash
# Times velmora-render against Debian's fitspng on single 16-bit FITS images: both
# programs write an 8-bit PNG of the same linear stretch between two levels. The images
# are noisy star fields of 4096 x 4096 and 8192 x 8192 pixels (hardly compress: the worst
# case for a PNG encoder) and a smooth 4096 x 4096 galaxy with little noise. The programs
# run in turn, RUNS times each; prints each one's median wall time, the file sizes and the
# ratio of the medians.
#
#   bench/compare_fitspng.sh [VELMORA_RENDER] [RUNS]
#
# VELMORA_RENDER defaults to build/tools/velmora-render (build a release first).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh fitspng python3-astropy python3-numpy
render=$(realpath "${1:-build/tools/velmora-render}")
runs=${2:-7}
[ -x "$render" ] || { echo "no velmora-render at $render" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
from astropy.io import fits
rng = np.random.default_rng(1)
def stars(side):
    data = rng.normal(1000.0, 30.0, (side, side))
    bright = rng.random((side, side)) < 0.001
    data[bright] += rng.random(bright.sum()) * 60000.0
    return data
side = 4096
y, x = np.mgrid[0:side, 0:side]
galaxy = 1000 + 300 * np.exp(-((x - 2000) ** 2 + (y - 2100) ** 2) / (2 * 600.0 ** 2))
galaxy += rng.normal(0.0, 3.0, (side, side))
for name, data in (("stars4096", stars(4096)), ("stars8192", stars(8192)), ("galaxy4096", galaxy)):
    fits.PrimaryHDU(np.clip(data, 0, 65535).astype(np.uint16)).writeto(f"{sys.argv[1]}/{name}.fits")
PY
lower=900
upper=1400

# The wall time in milliseconds of one run of the command given.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "16-bit FITS to 8-bit PNG, levels $lower to $upper, median of $runs runs, the programs in turn:"
for image in stars4096 stars8192 galaxy4096; do
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    ours+=("$(time_ms "$render" "$work/$image.fits" "$work/velmora.png" --lower "$lower" --upper "$upper")")
    theirs+=("$(time_ms fitspng -l "$lower,$((upper - lower))" -o "$work/fitspng.png" "$work/$image.fits")")
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  echo "  $image: velmora-render ${a} ms ($(stat -c %s "$work/velmora.png") bytes)," \
       "fitspng ${b} ms ($(stat -c %s "$work/fitspng.png") bytes)," \
       "$(awk -v a="$b" -v b="$a" 'BEGIN {printf "fitspng / velmora-render = %.1f", a / b}')"
done
