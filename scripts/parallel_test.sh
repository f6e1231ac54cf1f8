#!/usr/bin/env bash
# The GNU parallel recipe of the README, run as written: three shards of a
# batch analysis at once, locally with -j and through the --sshlogin form
# (":" is this machine, reached without ssh), each merged and compared with
# the one-machine run. Needs Debian's `parallel`.
#
# usage: scripts/parallel_test.sh [TOOL]
set -euo pipefail
cd "$(dirname "$0")/.."
tool="$(realpath "${1:-build/zorvek-tool}")"
games="$(realpath tests/data/selfplay.pgn)"
command -v parallel >/dev/null || { echo "parallel_test: GNU parallel is missing (apt-get install parallel)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
budget=(--depth 3 --games 1-12)

# The records without their one field that depends on the machine: the time.
strip_ms() { sed 's/,"ms":[0-9]*//' "$1"; }

"$tool" analyse --quiet "${budget[@]}" "$games" >"$work/single.jsonl"

# Locally: one process per shard, each with its share of the cores.
parallel -j 3 "$tool" analyse --quiet --jobs 2 "${budget[@]}" --shard {}/3 --output "$work/local-{}.jsonl" "$games" ::: 1 2 3
"$tool" merge "$work"/local-{1,2,3}.jsonl >"$work/local.jsonl"
diff <(strip_ms "$work/single.jsonl") <(strip_ms "$work/local.jsonl")

# Several machines: --sshlogin N/HOST,... with the tool and the games on
# each; here the one login is this machine.
parallel --sshlogin 3/: --workdir "$work" "$tool" analyse --quiet --jobs 2 "${budget[@]}" \
  --shard {}/3 --output ssh-{}.jsonl "$games" ::: 1 2 3
"$tool" merge "$work"/ssh-{1,2,3}.jsonl >"$work/ssh.jsonl"
diff <(strip_ms "$work/single.jsonl") <(strip_ms "$work/ssh.jsonl")
echo "parallel_test: the merged shards equal the one-machine run ($(grep -c '"ply"' "$work/single.jsonl") positions)"
