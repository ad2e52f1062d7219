#!/usr/bin/env bash
# Checks the house style, installs what the build needs, builds, and runs the whole test
# suite headless; then
# checks the peak memory of velmora-render and the viewer on a large image; then
# runs the suite again in a clang build with AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included) and libFuzzer coverage, and runs each fuzz target for a short time on
# its committed corpus. Fails on any style difference, test failure or sanitizer or fuzzer
# finding; a failed run ends with the failed tests' names and output.
#
# Environment: FUZZ_SECONDS (default 20) per fuzz target; VELMORA_SKIP_SANITIZERS=1 runs
# the normal build only.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh g++ cmake make pkg-config libgtest-dev qt6-base-dev qt6-translations-l10n zlib1g-dev \
  libisal-dev wcslib-dev libcfitsio-dev ccache fonts-dejavu-core dpkg-dev file parallel clang libclang-rt-14-dev time \
  clang-format

echo "== house style (clang-format)"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "clang-format finds differences: run clang-format -i on the files named above" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/velmora-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

# run_tests BUILD_DIR: the build's whole suite, its log in BUILD_DIR/ctest.log; prints
# ctest's closing lines, or on failure the failed tests' output and then those lines.
run_tests() {
  if ctest --test-dir "$1" -j "$jobs" --output-on-failure >"$1/ctest.log" 2>&1; then
    grep -E "tests passed,|Total Test time" "$1/ctest.log"
  else
    grep -B2 -A40 -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1/ctest.log" | head -n 100 || true
    scripts/show-test-failures.sh "$1/ctest.log"
    return 1
  fi
}

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
run_tests build

echo "== peak memory on a 16-bit 8192 x 8192 image (scroll bars in steps of 10)"
tests/robustness/measure-memory.sh build 10

[ "${VELMORA_SKIP_SANITIZERS:-0}" = 1 ] && exit 0

# One clang build serves both: every test under the sanitizers, and the fuzz targets.
echo "== sanitizer build (clang, ASan + UBSan + libFuzzer coverage; log in build-fuzz/build.log)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON >/dev/null
if ! cmake --build build-fuzz -j "$jobs" >build-fuzz/build.log 2>&1; then
  tail -n 40 build-fuzz/build.log
  exit 1
fi

# Full stacks at every allocation, so that the leak suppressions (third-party code only)
# match on the frames of Qt that made the allocation.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== whole test suite under the sanitizers"
run_tests build-fuzz

echo "== fuzz targets, ${FUZZ_SECONDS:-20} s each (logs in build-fuzz/fuzz-logs)"
ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1" \
  tests/fuzz/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-20}" build-fuzz/fuzz-logs
