#!/usr/bin/env bash
# Fails, naming them, if any tracked C++ file differs from what clang-format
# makes of it with the repository's .clang-format. Mend with
# `clang-format -i FILE...`.
#
# usage: scripts/check_format.sh     (CLANG_FORMAT=path picks the program)
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-clang-format}"
command -v "$clang_format" >/dev/null ||
  { echo "check_format: $clang_format is missing: apt-get install clang-format" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
[ ${#files[@]} -gt 0 ] || { echo "check_format: no tracked C++ files found" >&2; exit 2; }

formatted="$(mktemp)"
trap 'rm -f "$formatted"' EXIT
unformatted=()
for f in "${files[@]}"; do
  # A tracked file deleted in the work tree has nothing to check.
  [ -f "$f" ] || continue
  "$clang_format" --style=file "$f" >"$formatted" ||
    { echo "check_format: $clang_format failed on $f" >&2; exit 2; }
  cmp -s "$formatted" "$f" || unformatted+=("$f")
done

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check_format: ${#unformatted[@]} of ${#files[@]} files are not formatted:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "run: clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
