#!/usr/bin/env bash
# Builds velmora-render alone with ThreadSanitizer (clang, build-tsan/) and runs a batch
# of FITS and BMP files, good and broken, with thumbnails and text chunks on four
# workers, then one large file with its PNG compressed on four threads. Fails on any
# report. Run by hand; it is not part of test.sh.
#
#   tests/tools/tsan-batch.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/ensure-packages.sh clang libclang-rt-14-dev
cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_PROJECT_INCLUDE="$PWD/tests/tools/tsan-build.cmake" >/dev/null
cmake --build build-tsan -j "$(nproc)" --target velmora-render >/dev/null
render=build-tsan/tools/velmora-render

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-tsan.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/sub"
for i in $(seq 1 12); do
  cp samples/starfield16.fits "$work/in/s$i.fits"
  cp samples/nebula32.fts "$work/in/n$i.fts"
  cp samples/moon24.bmp "$work/in/sub/m$i.bmp"
  cp samples/galaxy8.fit "$work/in/sub/g$i.fit"
done
head -c 3000 samples/starfield16.fits >"$work/in/truncated.fits"
cp tests/data/fits/float32.fits tests/data/bmp/text_named.bmp "$work/in/"
mkdir "$work/in/x.fits"
mkfifo "$work/in/y.fits"
/usr/bin/python3 -c "
import sys
side = 3000
cards = ['SIMPLE  =                    T', 'BITPIX  =                   16', 'NAXIS   =                    2',
         'NAXIS1  = %20d' % side, 'NAXIS2  = %20d' % side, 'END']
head = ''.join(c.ljust(80) for c in cards).ljust(2880).encode()
import os
open(sys.argv[1], 'wb').write(head + os.urandom(side * side * 2))
" "$work/big.fits"

export TSAN_OPTIONS="halt_on_error=0 exitcode=66"
status=0
"$render" -j 4 -r --max-size 100 --jsonl "$work/records.jsonl" -o "$work/out" "$work/in" 2>"$work/batch.log" || status=$?
"$render" -j 4 "$work/big.fits" "$work/big.png" 2>"$work/one.log" || status=$((status == 1 ? 0 : status))
reports=$(cat "$work/batch.log" "$work/one.log" | grep -c "WARNING: ThreadSanitizer" || true)
echo "batch of $(wc -l <"$work/records.jsonl") files ($(grep -c '"ok":false' "$work/records.jsonl") failing as they should)" \
     "and one large file on 4 threads: $reports ThreadSanitizer reports"
[ "$reports" -eq 0 ] || { grep -A30 "WARNING: ThreadSanitizer" "$work/batch.log" "$work/one.log" | head -120; exit 1; }
[ "$status" -eq 1 ] || { echo "unexpected exit status $status (the broken files make it 1)"; cat "$work/batch.log"; exit 1; }
