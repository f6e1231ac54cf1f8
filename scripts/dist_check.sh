#!/usr/bin/env bash
# The release archives are reproducible: the current commit, cloned twice
# at paths of different lengths and built from scratch in each, must give
# byte-identical archives (the same SHA256SUMS).
#
# usage: scripts/dist_check.sh   (JOBS: build jobs per clone, default 4)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
first="$work/a"
second="$work/a much longer folder name/for the second clone"
for clone in "$first" "$second"; do
  git clone -q --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done
# Side by side: each clone's builds are independent.
make -C "$first" dist JOBS="$jobs" CMAKE_ARGS= >"$work/first.log" 2>&1 &
first_pid=$!
make -C "$second" dist JOBS="$jobs" CMAKE_ARGS= >"$work/second.log" 2>&1 &
second_pid=$!
status=0
wait "$first_pid" || { tail -n 30 "$work/first.log" >&2; status=1; }
wait "$second_pid" || { tail -n 30 "$work/second.log" >&2; status=1; }
[ "$status" -eq 0 ] || { echo "make dist failed in a clone" >&2; exit 1; }
cat "$first/dist/SHA256SUMS"
if ! diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2; then
  echo "the two clones built different archives (diff above)" >&2
  exit 1
fi
echo "dist_check: the archives of $commit are the same in both clones"
