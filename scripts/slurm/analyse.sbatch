#!/bin/bash
# One shard of a batch analysis per task of a Slurm job array: task K of an
# array 1-N analyses the games whose index is K modulo N, with as many
# workers as the task has processors (zorvek-tool reads SLURM_CPUS_PER_TASK).
#
#   sbatch --array=1-N [--cpus-per-task=C] scripts/slurm/analyse.sbatch GAMES OUTDIR [ANALYSE OPTIONS...]
#   zorvek-tool merge OUTDIR/shard-*-of-N.jsonl > analysed.jsonl
#
# A task that is stopped (preempted, requeued, out of time) and run again
# resumes its shard from OUTDIR; the file of a task names its shard, so
# shards of different array sizes never mix. ZORVEK_TOOL names the binary
# when it is not on PATH.
#SBATCH --job-name=zorvek-analyse
#SBATCH --cpus-per-task=4
#SBATCH --requeue
#SBATCH --output=zorvek-analyse-%A_%a.log
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --array=1-N $0 GAMES OUTDIR [ANALYSE OPTIONS...]" >&2
  exit 2
fi
games="$1"
outdir="$2"
shift 2
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ "${SLURM_ARRAY_TASK_MIN:-1}" != 1 ]; then
  echo "$0: submit as a job array numbered from 1: sbatch --array=1-N" >&2
  exit 2
fi
shard="$SLURM_ARRAY_TASK_ID"
shards="${SLURM_ARRAY_TASK_COUNT:-$SLURM_ARRAY_TASK_MAX}"
mkdir -p "$outdir"
exec "${ZORVEK_TOOL:-zorvek-tool}" analyse --quiet --shard "$shard/$shards" \
  --output "$outdir/shard-$shard-of-$shards.jsonl" "$@" "$games"
