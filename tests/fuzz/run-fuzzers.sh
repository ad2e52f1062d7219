#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on top of its committed corpus and prints one
# line per target: executions and result. New inputs go to a scratch folder, never into
# the repository; findings and the full fuzzer output go to LOG_DIR.
#
#   tests/fuzz/run-fuzzers.sh BUILD_DIR SECONDS LOG_DIR [TARGET ...]
#
# Exits non-zero when any target reports a finding (crash, sanitizer error, leak,
# time-out, out-of-memory) or does not run. A target with a dictionary beside this script
# (<target>.dict: its keywords) is given it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
logs="$3"
shift 3
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_loadfits fuzz_cfitsio fuzz_loadbmp fuzz_colortable fuzz_datetime fuzz_inifile fuzz_headerrows fuzz_wcs)
mkdir -p "$logs"
logs="$(cd "$logs" && pwd)"

# Longer inputs add nothing: a four-block header and a small data unit, or one card area.
max_len() {
  case "$1" in
    fuzz_loadfits | fuzz_cfitsio) echo 20480 ;;
    fuzz_headerrows | fuzz_wcs) echo 11520 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
passed=0
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  log="$logs/$target.log"
  work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-corpus.XXXXXX")"
  # The target's scratch files go to a folder of their own, removed afterwards.
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/velmora-scratch.XXXXXX")"
  dictionary=()
  [ -f "$here/$target.dict" ] && dictionary=(-dict="$here/$target.dict")
  # cfitsio asks calloc for whatever a broken header describes and handles a null answer,
  # as the C library gives it for sizes beyond the address space. Its frames are found by
  # their unwind tables (it keeps no frame pointers), so that its one known leak is named.
  options="$ASAN_OPTIONS"
  [ "$target" = fuzz_cfitsio ] && options="$options:allocator_may_return_null=1:fast_unwind_on_malloc=0"
  ASAN_OPTIONS="$options" LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt" TMPDIR="$scratch" "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$logs/$target-" \
    "${dictionary[@]}" "$work" "$here/corpus/$target" >"$log" 2>&1
  status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} executions in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    echo "$target: FINDING (exit $status) after ${runs:-?} executions; see $log"
    # The finding itself, so that a CI log shows its cause: the report's first lines and summary.
    { grep -m1 -A8 -E '^==[0-9]+== ?ERROR|^\*\*\* |ERROR: libFuzzer' "$log"; grep -m1 '^SUMMARY: ' "$log"; } \
      | awk '!seen[$0]++ { print "    " $0 }'
    failed=$((failed + 1))
  fi
  rm -rf "$work" "$scratch"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
