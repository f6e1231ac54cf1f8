#!/usr/bin/env bash
# Deep perft: for every position of tests/data/perft.txt, counts the leaf
# paths at the deepest published depth whose count is at most LIMIT (default
# 200 million: depth 6 of the start position, 5 of the second position),
# compares the total with the published count and prints the time and the
# leaf nodes per second. Exits 1 if any count differs.
#
# usage: scripts/perft.sh [TOOL]   (TOOL defaults to build/zorvek-tool)
#   PERFT_LIMIT  largest count to run (default 200000000)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-build/zorvek-tool}
data=$root/tests/data/perft.txt
limit=${PERFT_LIMIT:-200000000}

case "$limit" in
  '' | *[!0-9]*) echo "PERFT_LIMIT must be a number" >&2; exit 2 ;;
esac
[ -x "$tool" ] || { echo "$tool is not an executable; build first (make build)" >&2; exit 2; }
[ -r "$data" ] || { echo "$data is missing" >&2; exit 2; }

now_ns() { date +%s%N; }

failures=0
position=0
all_nodes=0
all_ns=0
printf '%-3s %-5s %12s %12s %9s %10s  %s\n' pos depth nodes expected ms "Mnodes/s" result
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  fen=${line%%|*}
  fen=${fen%"${fen##*[! ]}"}
  read -r -a counts <<<"${line#*|}"
  depth=0
  expected=0
  for i in "${!counts[@]}"; do
    if [ "${counts[$i]}" -le "$limit" ]; then
      depth=$((i + 1))
      expected=${counts[$i]}
    fi
  done
  position=$((position + 1))
  [ "$depth" -gt 0 ] || continue

  start=$(now_ns)
  output=$("$tool" perft "$depth" "$fen" 2>/dev/null)
  status=$?
  elapsed=$(($(now_ns) - start))
  nodes=$(printf '%s\n' "$output" | sed -n 's/^nodes \([0-9][0-9]*\)$/\1/p')
  if [ "$status" -ne 0 ] || [ -z "$nodes" ]; then
    nodes=-
    result="FAILED (tool exit $status)"
    failures=$((failures + 1))
  elif [ "$nodes" -ne "$expected" ]; then
    result="FAILED"
    failures=$((failures + 1))
  else
    result=ok
  fi
  ms=$((elapsed / 1000000))
  if [ "$nodes" != - ] && [ "$elapsed" -gt 0 ]; then
    rate=$(awk -v n="$nodes" -v t="$elapsed" 'BEGIN { printf "%.1f", n / t * 1000 }')
    all_nodes=$((all_nodes + nodes))
    all_ns=$((all_ns + elapsed))
  else
    rate=-
  fi
  printf '%-3s %-5s %12s %12s %9s %10s  %s\n' "$position" "$depth" "$nodes" "$expected" "$ms" "$rate" "$result"
  [ "$result" = ok ] || echo "    $fen"
done <"$data"

if [ "$all_ns" -gt 0 ]; then
  printf 'total %s leaf nodes in %s ms, %s M leaf nodes/s\n' "$all_nodes" $((all_ns / 1000000)) \
    "$(awk -v n="$all_nodes" -v t="$all_ns" 'BEGIN { printf "%.1f", n / t * 1000 }')"
fi
if [ "$failures" -gt 0 ]; then
  echo "perft: $failures position(s) FAILED" >&2
  exit 1
fi
echo "perft: all counts match"
