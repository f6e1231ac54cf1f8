#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60).
# Prints per target the executions and the time from libFuzzer's final
# statistics; exits non-zero if any target crashed. Inputs found along the
# way stay in the build directory; crashing inputs are kept there as
# artifacts and named in the output.
#
# usage: scripts/fuzz.sh [SECONDS]
#   FUZZ_BUILD   build directory (default build-fuzz)
#   FUZZ_TARGETS targets to run (default "fen move uci")
#   FUZZ_JOBS    build parallelism (default: number of processors)
set -u

seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
targets=${FUZZ_TARGETS:-fen move uci}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in clang clang++ cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install clang libclang-rt-14-dev cmake" >&2; exit 2; }
done

# The library is rebuilt by the same compiler as the targets, in a build
# directory of its own; Check keeps debug information for the reports.
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Check \
  -DZORVEK_FUZZ=ON -DZORVEK_TESTS=OFF >"$build/fuzz-configure.log" 2>&1 ||
  { cat "$build/fuzz-configure.log" >&2; exit 2; }
build_targets=()
for t in $targets; do build_targets+=(--target "fuzz_$t"); done
cmake --build "$build" -j "$jobs" "${build_targets[@]}" >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-build.log" >&2; exit 2; }

# A huge Hash setting is legal input and takes up to 1 GB; leaks would show
# up per input, so they stay on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets run side by side, one process each, so the whole run takes
# about SECONDS.
pids=()
for t in $targets; do
  seed="$root/tests/fuzz/corpus/$t"
  work="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  dict=()
  [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  mkdir -p "$work" "$artifacts"
  (
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 "${dict[@]}" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seed" >"$build/fuzz-$t.log" 2>&1
    echo $? >"$build/fuzz-$t.status"
  ) 2>/dev/null &
  pids+=($!)
done
wait "${pids[@]}"

status=0
for t in $targets; do
  work="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  log="$build/fuzz-$t.log"
  rc=$(cat "$build/fuzz-$t.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  # libFuzzer's closing line: "Done N runs in S second(s)".
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  corpus=$(find "$work" -type f | wc -l)
  if [ "$rc" -eq 0 ]; then
    printf '%-5s ok     executions %s in %s s (%s/s), corpus %s\n' "$t" "${execs:-?}" "${took:-$seconds}" \
      "${rate:-?}" "$corpus"
  else
    status=1
    crash=$(ls -t "$artifacts" 2>/dev/null | head -n 1)
    printf '%-5s CRASH  executions %s, status %s, input %s, log %s\n' "$t" "${execs:-?}" "$rc" \
      "${crash:+$artifacts/$crash}" "$log"
    grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|.*runtime error)' "$log" | sed 's/^/      /'
  fi
done
exit $status
