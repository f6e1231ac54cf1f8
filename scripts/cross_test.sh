#!/usr/bin/env bash
# The Windows build under Wine and the 64-bit ARM build under QEMU, each
# checked against the native build: the bench (every position's nodes and
# move), perft, the evaluation, the same UCI session line for line (the
# reference searches included), and the protocol during a search. On the
# Windows side a test driver built with the same compiler starts the engine
# through CreatePipe/CreateProcess, as a Windows GUI does; the engine is also
# driven through Linux pipes (which Wine's PeekNamedPipe cannot look into, so
# the engine's console reads them with its reader thread) and from a file.
#
# usage: scripts/cross_test.sh NATIVE_BUILD WINDOWS_BUILD ARM64_BUILD
#   (make cross-test builds all three and runs this)
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD ARM64_BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
arm=$(cd "$3" && pwd)
session_py="$root/scripts/uci_session.py"
golden="$root/tests/data/search_golden.txt"
work=$(mktemp -d)

# Headless Wine from a fresh prefix under the build folder; no Mono or Gecko
# installer runs, so nothing is fetched.
export WINEPREFIX="$windows/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
rm -rf "$WINEPREFIX"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The prefix made here, quietly (a 64-bit prefix without the 32-bit half
# reports what it cannot set up).
wineboot -i >/dev/null 2>&1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Runs a check quietly; its output is shown if it fails.
check() {
  local name="$1"
  shift
  if "$@" >"$work/check.log" 2>&1; then
    echo "ok   $name"
  else
    cat "$work/check.log" >&2
    fail "$name"
  fi
}

# The programs of each platform as commands, for scripts that take a path.
# The Windows companion writes CR LF, as the C runtime does for text.
printf '#!/bin/bash\nwine "%s/zorvek-tool.exe" "$@" | tr -d "\\r"\nexit "${PIPESTATUS[0]}"\n' "$windows" \
  >"$work/tool-windows"
printf '#!/bin/sh\nexec qemu-aarch64-static "%s/zorvek-tool" "$@"\n' "$arm" >"$work/tool-arm64"
chmod +x "$work/tool-windows" "$work/tool-arm64"
engine_windows=(wine "$windows/zorvek.exe")
engine_arm64=(qemu-aarch64-static "$arm/zorvek")

# The native references.
"$native/zorvek-tool" bench >"$work/bench.native"
"$native/zorvek-tool" bench --eval >"$work/evalbench.native"
python3 "$session_py" make "$golden" >"$work/session"
python3 "$session_py" run "$native/zorvek" <"$work/session" >"$work/session.native"
python3 "$session_py" comparable <"$work/session.native" >"$work/comparable.native"
"$native/zorvek" <"$work/session" >"$work/file.native"
python3 "$session_py" comparable <"$work/file.native" >"$work/file-comparable.native"
fens=()
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  fens+=("${line%% |*}")
done <"$root/tests/data/speed_positions.txt"
for fen in "${fens[@]}"; do "$native/zorvek-tool" eval "$fen"; done >"$work/eval.native"

# Everything but the timing on the last line.
same_bench() { diff <(sed '$ s/ time .*//' "$work/bench.native") <(tr -d '\r' <"$1" | sed '$ s/ time .*//'); }
same_evalbench() {
  diff <(sed -n 's/, tree walk.*//p' "$work/evalbench.native") <(tr -d '\r' <"$1" | sed -n 's/, tree walk.*//p')
}
same_eval() {
  local tool="$1" fen
  for fen in "${fens[@]}"; do "$tool" eval "$fen"; done | diff "$work/eval.native" -
}
same_session() {
  python3 "$session_py" comparable <"$1" | diff "$work/comparable.native" - &&
    python3 "$session_py" golden "$golden" <"$work/comparable.native" >/dev/null
}
run_session() {
  local out="$1"
  shift
  "$@" <"$work/session" >"$out" && same_session "$out"
}
perft() { PERFT_LIMIT="$2" "$root/scripts/perft.sh" "$1"; }
# The banner, the uci answer and the first two readyok, as they came.
first_answers() { awk '{ print } /^readyok/ && ++n == 2 { exit }' "$1"; }
bench_line() { tail -n 1 "$1" | tr -d '\r'; }

echo "== Windows under Wine"
wine "$windows/zorvek-tool.exe" bench >"$work/bench.windows"
check "bench: every position as native" same_bench "$work/bench.windows"
check "perft" perft "$work/tool-windows" 20000000
check "evaluation: bench --eval checksum" eval \
  'wine "$windows/zorvek-tool.exe" bench --eval >"$work/evalbench.windows" && same_evalbench "$work/evalbench.windows"'
check "evaluation: eval of the speed positions" same_eval "$work/tool-windows"
check "session through the driver's pipes" run_session "$work/session.windows" \
  wine "$windows/zorvek-harness.exe" session "$windows/zorvek.exe"
check "session through Linux pipes (reader thread)" run_session "$work/session.windows-linux" \
  python3 "$session_py" run "${engine_windows[@]}"
check "session from a file" eval \
  'wine "$windows/zorvek-harness.exe" session "$windows/zorvek.exe" --stdin-file <"$work/session" \
     >"$work/file.windows" && python3 "$session_py" comparable <"$work/file.windows" |
     diff "$work/file-comparable.native" -'
check "output is LF, byte for byte as native" cmp <(first_answers "$work/session.native") \
  <(first_answers "$work/session.windows")
if wine "$windows/zorvek-harness.exe" protocol "$windows/zorvek.exe" >"$work/protocol.windows" 2>&1; then
  sed 's/^/  /' "$work/protocol.windows"
  echo "ok   protocol through the driver's pipes"
else
  cat "$work/protocol.windows" >&2
  fail "protocol through the driver's pipes"
fi
check "protocol through Linux pipes (reader thread)" python3 "$session_py" prompt "${engine_windows[@]}"
sed 's/^/  /' "$work/check.log"
check "book paths: wide, backslash, devices" wine "$windows/zorvek-harness.exe" book
echo "  $(bench_line "$work/bench.windows")"

echo "== 64-bit ARM under QEMU"
# The plain population count: no x86 processor test in the programs.
check "no x86 processor test" eval \
  '! aarch64-linux-gnu-nm "$arm/zorvek-tool" "$arm/zorvek" | grep -E "__cpu_model|__cpu_indicator_init|eval_hardware_count"'
qemu-aarch64-static "$arm/zorvek-tool" bench >"$work/bench.arm64"
check "bench: every position as native" same_bench "$work/bench.arm64"
check "perft" perft "$work/tool-arm64" 5000000
check "evaluation: bench --eval checksum" eval \
  'qemu-aarch64-static "$arm/zorvek-tool" bench --eval >"$work/evalbench.arm64" && same_evalbench "$work/evalbench.arm64"'
check "evaluation: eval of the speed positions" same_eval "$work/tool-arm64"
check "session through pipes" run_session "$work/session.arm64" python3 "$session_py" run "${engine_arm64[@]}"
check "protocol during a search" python3 "$session_py" prompt "${engine_arm64[@]}"
sed 's/^/  /' "$work/check.log"
echo "  $(bench_line "$work/bench.arm64")"
echo "  native: $(bench_line "$work/bench.native")"

if [ "$failures" -gt 0 ]; then
  echo "cross_test: $failures check(s) FAILED" >&2
  exit 1
fi
echo "cross_test: every check passed"
