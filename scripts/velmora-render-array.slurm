#!/usr/bin/env bash
#SBATCH --job-name=velmora-render
#SBATCH --array=0-9
#SBATCH --cpus-per-task=8
#SBATCH --mem-per-cpu=1G
#SBATCH --time=01:00:00
# Renders every image under INPUT (sub-folders too) into OUTDIR as a Slurm array job:
# each task takes one shard of the sorted input list, so the tasks share nothing but the
# output folder. Tasks resume where an earlier run stopped (--skip-existing); each keeps
# its record in OUTDIR/records-TASK.jsonl.
#
#   sbatch scripts/velmora-render-array.slurm INPUT OUTDIR [velmora-render options...]
#
# VELMORA_RENDER names the program (default: velmora-render on the PATH).
set -euo pipefail
input="$1"
out="$2"
shift 2
task="${SLURM_ARRAY_TASK_ID:?run as a Slurm array job}"
tasks="${SLURM_ARRAY_TASK_COUNT:?run as a Slurm array job}"
mkdir -p "$out"
exec "${VELMORA_RENDER:-velmora-render}" -r -j "${SLURM_CPUS_PER_TASK:-1}" --skip-existing \
  --shard "$task/$tasks" --jsonl "$out/records-$task.jsonl" -o "$out" "$@" "$input"
