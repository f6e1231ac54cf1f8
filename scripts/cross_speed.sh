#!/usr/bin/env bash
# Bench speed of the Windows build under Wine and of the ARM builds under
# QEMU against the native build: PAIRS interleaved pairs each (native, then
# the other), and the median of the per-pair ratios of nodes per second.
# Emulation figures: they show nothing is pathological, not real hardware.
#
# usage: scripts/cross_speed.sh NATIVE_BUILD WINDOWS_BUILD ARM64_BUILD ARMHF_BUILD [PAIRS]
#   (PAIRS default 5)
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD ARM64_BUILD ARMHF_BUILD [PAIRS]" >&2; exit 2; }
native=$(cd "$1" && pwd) windows=$(cd "$2" && pwd) arm64=$(cd "$3" && pwd) armhf=$(cd "$4" && pwd)
pairs=${5:-5}
export WINEPREFIX="$windows/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot -i >/dev/null 2>&1

nps() { "$@" bench | tail -n 1 | tr -d '\r' | sed -n 's/.* nps \([0-9]*\)$/\1/p'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
  local name="$1" i a b
  shift
  : >"$name.ratios"
  for ((i = 0; i < pairs; i++)); do
    a=$(nps "$native/zorvek-tool")
    b=$(nps "$@")
    echo "$name pair $((i + 1)): native $a nps, $name $b nps" >&2
    awk -v a="$a" -v b="$b" 'BEGIN { print b / a }' >>"$name.ratios"
    echo "$a" >>"$name.native"
    echo "$b" >>"$name.other"
  done
  printf '%s: median native %s nps, %s %s nps, median ratio %.3f over %d pairs\n' "$name" \
    "$(median <"$name.native")" "$name" "$(median <"$name.other")" "$(median <"$name.ratios")" "$pairs"
}

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
measure wine wine "$windows/zorvek-tool.exe"
measure qemu-arm64 qemu-aarch64-static "$arm64/zorvek-tool"
measure qemu-armhf qemu-arm-static "$armhf/zorvek-tool"
