#!/usr/bin/env bash
# The viewer's peak memory on a float32 image (32768 x 8192, 1 GiB of pixels, unless told
# otherwise), as tests/robustness/measure-memory.sh measures it for 16-bit images: the peak
# of velmora-viewer-memory (loaded, shown whole and at 1:1, the contrast bars moved) less
# its peak on a 16 x 16 float image, against the pixel bytes (target 1.3). By hand:
#   bench/float_viewer_memory.sh BUILD_DIR [STEP [WIDTH HEIGHT]]
# STEP: every STEP-th scroll-bar position (10 by default). Needs about 2.5 GB of memory
# and as much space under TMPDIR.
set -euo pipefail
build="$1"
step="${2:-10}"
width="${3:-32768}"
height="${4:-8192}"
here="$(dirname "$0")"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-float-memory.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target velmora-viewer-memory >/dev/null
/usr/bin/python3 "$here/make_float_sky.py" "$width" "$height" "$work/big.fits"
/usr/bin/python3 "$here/make_float_sky.py" 16 16 "$work/tiny.fits"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
peak_kib() {
  /usr/bin/time -v -o "$work/time.txt" "$build/tests/robustness/velmora-viewer-memory" "$1" "$step" >"$work/out.txt" 2>&1
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt"
}
base="$(peak_kib "$work/tiny.fits")"
big="$(peak_kib "$work/big.fits")"
awk -v b="$big" -v t="$base" -v p="$((width * height * 4))" 'BEGIN {
  printf "viewer on float32: peak %d KiB - %d KiB at 16 x 16 = %.2f x the pixel bytes (target 1.3)\n", b, t, (b - t) * 1024 / p
}'
grep -h "resident" "$work/out.txt" | sed 's/^/  /'
