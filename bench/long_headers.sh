#!/usr/bin/env bash
# Long headers: wall time and peak memory of velmora-info (also with a pixel readout, which
# reads the world coordinates), velmora-render and the viewer on a 16 x 16 image behind
# headers of 10 MB and 100 MB (bench/make_long_header.py). Each
# program runs RUNS times per file; prints the median wall time and the median peak
# resident size (/usr/bin/time -v) beside the header's size. The viewer is the memory
# driver of tests/robustness (it loads the file through the main window, which lists the
# header in its header window, and renders it).
#
#   bench/long_headers.sh [BUILD_DIR] [RUNS]
#
# Build velmora-info, velmora-render and velmora-viewer-memory in BUILD_DIR (default build) first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh time
build=$(realpath "${1:-build}")
runs=${2:-5}
info=$build/tools/velmora-info
render=$build/tools/velmora-render
viewer=$build/tests/robustness/velmora-viewer-memory
for program in "$info" "$render" "$viewer"; do
    [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# measure NAME COMMAND...: median seconds and median peak KiB over RUNS runs.
measure() {
    local name=$1
    shift
    local seconds=() kib=()
    for ((run = 0; run < runs; run++)); do
        /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null 2>&1 || true
        seconds+=("$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
                      for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")")
        kib+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")")
    done
    printf '  %-14s %8.2f s  %8d KiB\n' "$name" "$(printf '%s\n' "${seconds[@]}" | median)" \
        "$(printf '%s\n' "${kib[@]}" | median)"
}

for megabytes in 10 100; do
    file=$work/header$megabytes.fits
    /usr/bin/python3 bench/make_long_header.py "$file" "$megabytes"
    echo "header of $megabytes MB ($(( $(stat -c %s "$file") / 1024 )) KiB file), median of $runs runs:"
    measure velmora-info "$info" "$file"
    measure "info --pixel" "$info" "$file" --pixel 1 1
    measure velmora-render "$render" "$file" "$work/out.png"
    measure "viewer" env QT_QPA_PLATFORM=offscreen "$viewer" "$file" 100
done
