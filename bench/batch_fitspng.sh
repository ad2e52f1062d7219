#!/usr/bin/env bash
# Files per second over one folder of 16-bit 1024 x 1024 noisy FITS images (1000 by
# default): `velmora-render -j 2 -o OUT DIR` against GNU parallel running Debian's
# fitspng two at a time over the same files, the same linear stretch. The two run in
# turn, RUNS times each; prints the median files per second of each and their ratio.
#
#   bench/batch_fitspng.sh [VELMORA_RENDER] [RUNS] [FILES]
#
# VELMORA_RENDER defaults to build/tools/velmora-render (build a release first).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh fitspng parallel python3-astropy python3-numpy
render=$(realpath "${1:-build/tools/velmora-render}")
runs=${2:-3}
files=${3:-1000}
[ -x "$render" ] || { echo "no velmora-render at $render" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
/usr/bin/python3 - "$work/in" "$files" <<'PY'
import sys
import numpy as np
from astropy.io import fits
rng = np.random.default_rng(2)
for k in range(int(sys.argv[2])):
    data = rng.normal(1000.0, 30.0, (1024, 1024))
    bright = rng.random((1024, 1024)) < 0.001
    data[bright] += rng.random(bright.sum()) * 60000.0
    fits.PrimaryHDU(np.clip(data, 0, 65535).astype(np.uint16)).writeto(f"{sys.argv[1]}/f{k:05d}.fits")
PY
lower=900
upper=1400

# Files per second of one run of the command given, into a fresh output folder.
rate() {
  rm -rf "$work/out" && mkdir "$work/out"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  [ "$(find "$work/out" -name '*.png' | wc -l)" -eq "$files" ] || { echo "not every picture was written" >&2; exit 1; }
  awk -v n="$files" -v ns=$((end - start)) 'BEGIN {printf "%.1f\n", n / (ns / 1e9)}'
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=() theirs=()
for _ in $(seq "$runs"); do
  ours+=("$(rate "$render" -j 2 --lower "$lower" --upper "$upper" -o "$work/out" "$work/in")")
  theirs+=("$(rate parallel -j 2 fitspng -l "$lower,$((upper - lower))" -o "$work/out/{/.}.png" {} ::: "$work"/in/*.fits)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "$files files of 1024 x 1024 16-bit, median of $runs runs: velmora-render -j 2 ${a} files/s," \
     "parallel -j 2 fitspng ${b} files/s, $(awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio %.1f", a / b}')"
