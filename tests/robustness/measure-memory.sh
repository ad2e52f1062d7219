#!/usr/bin/env bash
# Peak resident memory on a 16-bit FITS image (8192 x 8192, 128 MiB of pixels, unless
# told otherwise): velmora-render within 2.5 times the pixel bytes, the viewer (loaded,
# shown whole and at 1:1, both contrast scroll bars moved over their range twice at
# each) within 1.3 times, with no growth from one pass to the next. Prints one line per
# program.
#
#   tests/robustness/measure-memory.sh BUILD_DIR [STEP [WIDTH HEIGHT]]
#
# STEP: every STEP-th scroll-bar position (1, all of them, by default). WIDTH HEIGHT: the
# image's size (32768 16384 for 1 GiB of pixels; that run needs about 1.5 GB).
set -euo pipefail
build="$1"
step="${2:-1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-memory.XXXXXX")"
trap 'rm -rf "$work"' EXIT

width="${3:-8192}"
height="${4:-8192}"
pixel_bytes=$((width * height * 2))
image="$work/big.fits"
{
  for card in "SIMPLE  =                    T" "BITPIX  =                   16" "NAXIS   =                    2" \
              "$(printf 'NAXIS1  = %20d' "$width")" "$(printf 'NAXIS2  = %20d' "$height")" "BZERO   =                32768" "END"; do
    printf '%-80s' "$card"
  done
  printf '%*s' $((2880 - 7 * 80)) ''
  head -c "$pixel_bytes" /dev/urandom
} >"$image"

# peak PROGRAM_NAME LIMIT_TIMES_TEN COMMAND...: runs it under /usr/bin/time -v and checks
# its maximum resident set size against LIMIT_TIMES_TEN / 10 times the pixel bytes.
failed=0
peak() {
  local name="$1" limit_tenths="$2"
  shift 2
  if ! /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1; then
    echo "$name: FAILED to run"; cat "$work/out.txt"; failed=1; return
  fi
  local kib ratio
  kib="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")"
  ratio="$(awk -v k="$kib" -v p="$pixel_bytes" 'BEGIN { printf "%.2f", k * 1024 / p }')"
  if [ $((kib * 1024 * 10)) -le $((pixel_bytes * limit_tenths)) ]; then
    echo "$name: peak ${kib} KiB = ${ratio} x the pixel bytes (limit $((limit_tenths / 10)).$((limit_tenths % 10)))"
  else
    echo "$name: peak ${kib} KiB = ${ratio} x the pixel bytes, OVER the limit of $((limit_tenths / 10)).$((limit_tenths % 10))"
    failed=1
  fi
}

peak velmora-render 25 "$build/tools/velmora-render" "$image" "$work/big.png"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
peak velmora-viewer 13 "$build/tests/robustness/velmora-viewer-memory" "$image" "$step"
grep -h "resident" "$work/out.txt" | sed 's/^/  /'
exit "$failed"
