#!/usr/bin/env bash
# The second reader's loads against their yardsticks, by hand (medians of REPEATS runs):
#   bench/second_reader.sh BUILD_DIR [FOLDER [REPEATS]]
# BUILD_DIR configured with -DVELMORA_BENCH=ON. FOLDER keeps the 8192 x 8192 inputs (made
# once by make_second_reader_files.py, about 600 MB; default /tmp/velmora-second-reader).
# Prints secondreader_bench's table, then `zcat FILE >/dev/null` on the gzip file and the
# ratios of the unpacking and of the whole gzip load to it.
set -euo pipefail
build="$1"
folder="${2:-/tmp/velmora-second-reader}"
repeats="${3:-7}"
here="$(dirname "$0")"

[ -f "$folder/float32.fits.gz" ] || /usr/bin/python3 "$here/make_second_reader_files.py" "$folder"
cmake --build "$build" --target secondreader_bench >/dev/null

table="$("$build/bench/secondreader_bench" "$folder/int32.fits" "$folder/float32.fits" "$folder/rice16.fits" \
  "$folder/float32.fits.gz" "$repeats")"
echo "$table"

zcat_ms=()
for _ in $(seq "$repeats"); do
  start=$(date +%s%N)
  zcat "$folder/float32.fits.gz" >/dev/null
  zcat_ms+=($(( ($(date +%s%N) - start) / 1000 )))
done
median_us="$(printf '%s\n' "${zcat_ms[@]}" | sort -n | sed -n "$(( (repeats + 1) / 2 ))p")"
awk -v z="$median_us" -v t="$table" 'BEGIN {
  zcat = z / 1000
  n = split(t, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (lines[i] ~ /^gzip unpack alone/) { split(lines[i], f, " +"); unpack = f[4] }
    if (lines[i] ~ /^gzip float32 load/) { split(lines[i], f, " +"); load = f[4] }
  }
  printf "zcat FILE >/dev/null    %8.1f ms  (unpack %.2f x, whole load %.2f x)\n", zcat, unpack / zcat, load / zcat
}'
