#!/usr/bin/env bash
# The README's ways of spreading one input list over several processes: GNU parallel
# running one velmora-render per shard, and the Slurm array script run as its tasks
# would be. Each must write every picture of a fixture tree exactly once.
#
#   tests/tools/sharding-commands.sh VELMORA_RENDER SOURCE_DIR
set -euo pipefail
render="$1" source="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-shards.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/night1" "$work/in/night2"
cp "$source"/samples/*.fits "$source"/samples/*.fit "$work/in/night1/"
cp "$source"/samples/*.fts "$source"/samples/*.bmp "$work/in/night2/"
cp "$source"/tests/data/fits/int16.fits "$source"/tests/data/fits/uint8.fits "$work/in/"
expected="$(cd "$work/in" && find . -type f | sed 's|^\./||; s|\.[^.]*$|.png|' | sort)"
failed=0

check() {  # check NAME OUTDIR: every picture once, nothing else but records
  local got
  got="$(cd "$2" && find . -type f ! -name '*.jsonl' | sed 's|^\./||' | sort)"
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $1 wrote"; echo "$got"; echo "instead of"; echo "$expected"; failed=1
  fi
  local records=("$2"/*.jsonl)
  if [ -e "${records[0]}" ] && [ "$(cat "${records[@]}" | wc -l)" -ne "$(wc -l <<<"$expected")" ]; then
    echo "FAILED: $1 recorded $(cat "${records[@]}" | wc -l) files"; failed=1
  fi
}

# GNU parallel, as in the README (three shards on this host).
(cd "$work" && parallel -j 3 "$render" -j 1 -r --shard {}/3 -o out-parallel in ::: 0 1 2)
check "GNU parallel" "$work/out-parallel"

# The Slurm array script, its three tasks one after another.
for task in 0 1 2; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=3 SLURM_CPUS_PER_TASK=2 VELMORA_RENDER="$render" \
    "$source/scripts/velmora-render-array.slurm" "$work/in" "$work/out-slurm"
done
check "the Slurm array script" "$work/out-slurm"

[ "$failed" -eq 0 ] && echo "both ways wrote each of $(wc -l <<<"$expected") pictures once"
exit "$failed"
