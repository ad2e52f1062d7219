#!/usr/bin/env bash
# Peak resident memory on a 16-bit FITS image (8192 x 8192, 128 MiB of pixels, unless
# told otherwise), less the peak of the same program on a 16 x 16 image of the same kind:
# what the program itself spends on the image, free of what the libraries, fonts and the
# machine cost at start. velmora-render within 2.5 times the pixel bytes; the viewer
# (loaded, shown whole and at 1:1, both contrast scroll bars moved over their range twice
# at each) within 1.1 times (the pixels and 0.1 for everything else), with no growth from
# one pass to the next. Prints one line per program.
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

# write_image FILE WIDTH HEIGHT: a 16-bit image of random pixels.
write_image() {
  local file="$1" w="$2" h="$3"
  {
    for card in "SIMPLE  =                    T" "BITPIX  =                   16" "NAXIS   =                    2" \
                "$(printf 'NAXIS1  = %20d' "$w")" "$(printf 'NAXIS2  = %20d' "$h")" "BZERO   =                32768" "END"; do
      printf '%-80s' "$card"
    done
    printf '%*s' $((2880 - 7 * 80)) ''
    head -c $((w * h * 2)) /dev/urandom
    printf '%*s' $(((2880 - w * h * 2 % 2880) % 2880)) ''
  } >"$file"
}
image="$work/big.fits"
tiny="$work/tiny.fits"
write_image "$image" "$width" "$height"
write_image "$tiny" 16 16

# peak_kib FILE COMMAND...: the maximum resident set size of COMMAND, in KiB; an argument
# that is exactly @ stands for FILE.
failed=0
peak_kib() {
  local file="$1" arg args=()
  shift
  for arg in "$@"; do
    if [ "$arg" = @ ]; then args+=("$file"); else args+=("$arg"); fi
  done
  if ! /usr/bin/time -v -o "$work/time.txt" "${args[@]}" >"$work/out.txt" 2>&1; then
    echo "FAILED to run: ${args[*]}" >&2
    cat "$work/out.txt" >&2
    return 1
  fi
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt"
}

# check PROGRAM_NAME LIMIT_TIMES_TEN COMMAND...: the peak on the large image less the peak
# on the tiny one, against LIMIT_TIMES_TEN / 10 times the pixel bytes.
check() {
  local name="$1" limit_tenths="$2"
  shift 2
  local base big
  if ! base="$(peak_kib "$tiny" "$@")" || ! big="$(peak_kib "$image" "$@")"; then
    echo "$name: FAILED to run"
    failed=1
    return
  fi
  local kib=$((big - base)) ratio limit
  ratio="$(awk -v k="$kib" -v p="$pixel_bytes" 'BEGIN { printf "%.2f", k * 1024 / p }')"
  limit="$((limit_tenths / 10)).$((limit_tenths % 10))"
  if [ $((kib * 1024 * 10)) -le $((pixel_bytes * limit_tenths)) ]; then
    echo "$name: peak ${big} KiB - ${base} KiB at 16 x 16 = ${ratio} x the pixel bytes (limit $limit)"
  else
    echo "$name: peak ${big} KiB - ${base} KiB at 16 x 16 = ${ratio} x the pixel bytes, OVER the limit of $limit"
    failed=1
  fi
}

check velmora-render 25 "$build/tools/velmora-render" @ "$work/out.png"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
check velmora-viewer 11 "$build/tests/robustness/velmora-viewer-memory" @ "$step"
grep -h "resident" "$work/out.txt" | sed 's/^/  /'
exit "$failed"
